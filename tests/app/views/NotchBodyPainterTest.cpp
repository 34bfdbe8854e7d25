// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/views/NotchBodyPainter.h"
#include "app/views/NotchShape.h"
#include "app/views/ShadowBlur.h"

namespace velquin {
namespace {

// The shadow blurred at full size, the reference the nine patches must match.
QImage directShadow(const QSize& size, double flare, double bottomRadius) {
  const int m = NotchBodyPainter::margin();
  QImage image(size + QSize(2 * m, 2 * m), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(NotchShape::path(QRectF(QPointF(m, m), QSizeF(size)), flare, bottomRadius),
                   Qt::black);
  painter.end();
  blurAlpha(image, NotchBodyPainter::shadowSigma);
  return image;
}

int largestAlphaDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
  }
  return largest;
}

TEST(NotchBodyPainterTest, NinePatchShadowMatchesAFullBlur) {
  const struct {
    QSize size;
    double flare;
    double radius;
  } cases[] = {{{388, 136}, 14, 26}, {{688, 480}, 14, 30}, {{488, 246}, 14, 26}, {{60, 40}, 14, 26}};
  NotchBodyPainter painter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width());
    const QImage stretched = painter.shadowImage(c.size, c.flare, c.radius);
    const QImage reference = directShadow(c.size, c.flare, c.radius);
    ASSERT_EQ(stretched.size(), reference.size());
    EXPECT_LE(largestAlphaDifference(stretched, reference), 1);
  }
}

TEST(NotchBodyPainterTest, BlurSpreadsAnEdgeAsAGaussian) {
  // A tall image, so the middle row sees no top or bottom edge.
  QImage image(101, 61, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 0; y < 61; ++y) {
    for (int x = 50; x < 101; ++x) {
      image.setPixel(x, y, qRgba(0, 0, 0, 255));
    }
  }
  blurAlpha(image, 7);
  image = image.copy(0, 30, 101, 1);
  // The normal distribution at each pixel centre's distance from the edge (x = 49.5)
  // in sigmas: 0.5 / 7, 7.5 / 7 and -6.5 / 7.
  EXPECT_NEAR(qAlpha(image.pixel(50, 0)), 255 * 0.528, 2);
  EXPECT_NEAR(qAlpha(image.pixel(57, 0)), 255 * 0.858, 2);
  EXPECT_NEAR(qAlpha(image.pixel(43, 0)), 255 * 0.177, 2);
  EXPECT_EQ(qAlpha(image.pixel(20, 0)), 0);
}

}  // namespace
}  // namespace velquin
