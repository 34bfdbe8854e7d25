// SPDX-License-Identifier: GPL-3.0-or-later
// The page picture on a screen of device pixel ratio 2: the rendered page's own
// pixels reach the screen, not an enlargement of a copy at the logical size.
#include <QtGlobal>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ReviewFixtures.h"
#include "app/review/PagePicture.h"
#include "app/review/ReviewModel.h"

namespace velquin {
namespace {

// Black and white columns one pixel wide: the finest detail an image holds, as
// in the strokes of small text.
QImage finestDetail(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  return image;
}

// The mean difference in grey between horizontal neighbours inside `area`.
double detail(const QImage& image, const QRect& area) {
  double sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x < area.right(); ++x) {
      sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y)));
    }
  }
  return sum / (static_cast<double>(area.height()) * (area.width() - 1));
}

// Set before main() makes the program's application, as a desktop set to scale 2
// would.
const bool scaledScreen = qputenv("QT_SCALE_FACTOR", "2");

TEST(PagePictureAtScale2, ShowsTheRendersOwnPixels) {
  ASSERT_TRUE(scaledScreen);
  ReviewModel model({testing::document(QStringLiteral("/review/page.pdf"), SupportedFileKind::pdf, {{}})},
                    std::nullopt, {});
  PagePicture picture(model);
  picture.resize(700, 500);
  ASSERT_EQ(picture.devicePixelRatioF(), 2);
  const QImage page = finestDetail({1400, 1000});
  picture.display(page);

  const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(1400, 1000));
  shown.save(QStringLiteral(VELQUIN_BUILD_DIR "/review-page-at-scale-2.png"));
  const QImage enlarged = page.scaled(700, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .scaled(1400, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect inside(100, 100, 1200, 800);  // clear of the rounded corners
  EXPECT_GT(detail(shown, inside), 0.95 * detail(page, inside));
  EXPECT_LT(detail(enlarged, inside), 0.25 * detail(page, inside));
  int differing = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) differing += shown.pixel(x, y) != page.pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace velquin
