// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "library/ocr/EngineImage.h"
#include "library/ocr/TextSkew.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

// Ten lines of text drawn level, then the whole page turned by `degrees`
// (positive: the lines fall to the right).
QImage turnedPage(double degrees) {
  QStringList lines;
  for (int line = 0; line < 10; ++line) lines << QStringLiteral("Riga %1: IBAN IT60 X054 2811 1010 0000 0123 456").arg(line);
  const QImage level = testing::drawText({700, 460}, lines, 14);
  QImage turned(level.size(), QImage::Format_RGB32);
  turned.fill(Qt::white);
  QPainter painter(&turned);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.translate(level.width() / 2.0, level.height() / 2.0);
  painter.rotate(degrees);
  painter.translate(-level.width() / 2.0, -level.height() / 2.0);
  painter.drawImage(0, 0, level);
  return turned;
}

TEST(TextSkew, AngleOfTurnedText) {
  struct SkewCase {
    double turned;
    double found;
  };
  const SkewCase cases[] = {{0.0, 0.0}, {1.5, 1.5}, {-2.0, -2.0}, {4.0, 4.0}, {0.2, 0.0}, {-0.1, 0.0}};
  for (const SkewCase& testCase : cases) {
    EXPECT_NEAR(TextSkew::angleOf(EngineImage::prepare(turnedPage(testCase.turned))), testCase.found, 0.15)
        << testCase.turned;
  }
  // Sideways, a slant just under the threshold may measure just over it.
  for (const SkewCase& testCase : cases) {
    if (testCase.found == 0.0 && testCase.turned != 0.0) continue;
    for (int sideways : {90, 270}) {
      const QImage stored = turnedPage(testCase.turned).transformed(QTransform().rotate(sideways));
      EXPECT_NEAR(TextSkew::angleOf(EngineImage::prepare(stored)), testCase.found, 0.15)
          << testCase.turned << " stored at " << sideways;
    }
  }
  QImage blank(200, 100, QImage::Format_Grayscale8);
  blank.fill(255);
  EXPECT_EQ(TextSkew::angleOf(blank), 0.0);
}

TEST(TextSkew, UprightImageAndItsTransformAgree) {
  QImage grey(300, 100, QImage::Format_Grayscale8);
  grey.fill(255);
  for (int y = 40; y < 50; ++y) {
    for (int x = 200; x < 210; ++x) grey.scanLine(y)[x] = 0;
  }
  const TextSkew::Upright upright = TextSkew::upright(grey, 3.0);
  EXPECT_GT(upright.image.width(), grey.width());
  EXPECT_GT(upright.image.height(), grey.height());
  const QPointF mark = upright.toUpright.map(QPointF(205, 45));
  EXPECT_LT(qGray(upright.image.pixel(mark.toPoint())), 64);
  EXPECT_EQ(qGray(upright.image.pixel(1, 1)), 255);  // the canvas outside the page is white
}

}  // namespace
}  // namespace velquin
