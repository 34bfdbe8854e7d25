// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include <gtest/gtest.h>

#include "library/ocr/EngineImage.h"
#include "library/ocr/EvenLight.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

QImage greyPage(QSize size, int level) {
  QImage grey(size, QImage::Format_Grayscale8);
  grey.fill(level);
  return grey;
}

// QRect's right and bottom are inclusive, so the loops include them; the area must lie inside the
// picture.
void fill(QImage& grey, const QRect& area, int level) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) grey.scanLine(y)[x] = static_cast<uchar>(level);
  }
}

// Reads one byte per pixel, so the picture must be Grayscale8.
int at(const QImage& grey, QPoint point) { return grey.constScanLine(point.y())[point.x()]; }

TEST(EvenLight, PicturesOfOneSurfaceAreLeftAsTheyAre) {
  QImage page = testing::drawText({500, 300}, {"IBAN IT60 X054 2811 1010 0000 0123 456", "Codice fiscale"}, 14)
                    .convertToFormat(QImage::Format_Grayscale8);
  QImage offWhite = greyPage({400, 200}, 236);
  fill(offWhite, QRect(40, 40, 200, 6), 20);
  // prepare must return each of these pictures unchanged: rendered text, an off-white page with
  // one dark bar, and pure white.
  for (const QImage& picture : {page, offWhite, greyPage({64, 32}, 255)}) {
    EXPECT_EQ(EngineImage::prepare(picture), picture);
  }
  EXPECT_TRUE(EvenLight::levelled(QImage(), 128).isNull());
}

TEST(EvenLight, EveryKindOfSurfaceComesOutWhiteWithItsMarksDark) {
  // A light screen holding a dark panel and a mid-grey one, each with a mark of
  // the other polarity: light text on the dark panel, dark text on the grey one.
  QImage grey = greyPage({600, 400}, 245);
  fill(grey, QRect(40, 40, 240, 140), 30);
  fill(grey, QRect(90, 100, 120, 4), 235);
  fill(grey, QRect(320, 40, 240, 140), 150);
  fill(grey, QRect(370, 100, 120, 4), 10);
  fill(grey, QRect(60, 280, 200, 4), 0);
  const QImage levelled = EngineImage::prepare(grey);
  struct PointCase {
    const char* name;
    QPoint point;
    bool dark;
  };
  // Points 41 and 38 straddle the dark panel's left edge at x 40, so neither side may keep a dark
  // fringe. The text rectangles span rows 100 to 103, so row 101 lies inside them.
  const PointCase cases[] = {
      {"the screen", {500, 300}, false},
      {"inside the dark panel", {60, 60}, false},
      {"inside the grey panel", {540, 160}, false},
      {"just inside the dark panel's edge", {41, 110}, false},
      {"just outside the dark panel's edge", {38, 110}, false},
      {"just inside the grey panel's edge", {321, 110}, false},
      {"light text on the dark panel", {150, 101}, true},
      {"dark text on the grey panel", {430, 101}, true},
      {"dark text on the screen", {160, 281}, true},
  };
  for (const PointCase& testCase : cases) {
    if (testCase.dark) {
      EXPECT_LT(at(levelled, testCase.point), 64) << testCase.name;
    } else {
      EXPECT_GT(at(levelled, testCase.point), 224) << testCase.name;
    }
  }
}

TEST(EvenLight, AShadowedPageIsEvenedAndItsTextKept) {
  // Paper that dims from 240 to 100 across the picture, and a dark rule every 40
  // rows, dimmed with it.
  QImage grey(800, 400, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) {
      // The paper runs from 240 at the left to 240 - 140 × 780 / 800 = 104 at x 780. The rules are
      // the first three rows of every 40, at two fifths of the paper, so the rule at x 20 is 94
      // while the paper at x 780 is 104.
      const int paper = 240 - 140 * x / grey.width();
      grey.scanLine(y)[x] = static_cast<uchar>(y % 40 < 3 ? paper * 2 / 5 : paper);
    }
  }
  const QImage levelled = EngineImage::prepare(grey);
  // Row 20 lies midway between rules and row 81 on the rule at rows 80 to 82; both are checked at
  // the left, the middle and the right.
  for (const int x : {20, 400, 780}) {
    EXPECT_GT(at(levelled, {x, 20}), 224) << "paper at " << x;
    EXPECT_LT(at(levelled, {x, 81}), 128) << "rule at " << x;
  }
}

}  // namespace
}  // namespace velquin
