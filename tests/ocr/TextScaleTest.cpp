// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "library/ocr/EngineImage.h"
#include "library/ocr/TextScale.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

// The expected scales follow 20 px divided by the median height, held between 1 and 3. Median 8
// gives 2.5, median 12 gives 20/12, and median 4 would give 5 but is held at 3. With 6,000,000
// pixels a scale of 2 is expected where median 5 would ask for 3, so the enlarged pixel count also
// bounds the scale.
TEST(TextScale, ScaleChoiceFromTextHeights) {
  struct ScaleCase {
    const char* name;
    std::vector<int> heights;
    std::int64_t pixels;
    double scale;
  };
  // A 1920 x 1080 screen shot has 2,073,600 pixels, well inside the budget.
  const std::int64_t screen = 1920 * 1080;
  const ScaleCase cases[] = {
      {"no text", {}, screen, 1.0},
      {"11 px screen text (median 8)", {8, 8, 6, 9, 8, 11, 8}, screen, 2.5},
      {"16 px screen text (median 12)", {12, 12, 9, 14, 12}, screen, 20.0 / 12},
      {"headings do not move the median", {8, 8, 8, 8, 30, 40}, screen, 2.5},
      {"text at the target size is kept", {20, 20, 21}, screen, 1.0},
      {"large text is never reduced", {60, 70, 64}, screen, 1.0},
      {"tiny text is enlarged at most three times", {4, 4, 5}, screen, 3.0},
      {"the pixel budget caps the scale", {5, 5, 5}, 6'000'000, 2.0},
      {"an image past the budget keeps its size", {5, 5, 5}, 40'000'000, 1.0},
      {"no pixels", {8}, 0, 1.0},
  };
  for (const ScaleCase& testCase : cases) {
    EXPECT_NEAR(TextScale::scaleFor(testCase.heights, testCase.pixels), testCase.scale, 1e-9) << testCase.name;
  }
}

TEST(TextScale, ResolutionFromTheTallerLetters) {
  struct ResolutionCase {
    const char* name;
    std::vector<int> heights;
    double scale;
    int declared;
    int resolution;
  };
  const ResolutionCase cases[] = {
      {"no letters: the declared resolution", {}, 1.0, 96, 96},
      {"capitals of 30 px raise 96 dpi to 180", {20, 22, 30, 30, 21, 30, 20, 22, 30, 30}, 1.0, 96, 180},
      {"a higher declared resolution is kept", {20, 22, 30, 30, 21, 30, 20, 22, 30, 30}, 1.0, 300, 300},
      {"the enlargement counts", {8, 8, 8, 8, 8, 8, 8, 8, 10, 10}, 2.5, 72, 150},
      {"punctuation and headings do not decide", {5, 5, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 60}, 1.0, 72, 144},
      {"a low declared resolution is raised to the lowest", {4, 4, 4}, 1.0, 20, TextScale::kLowestResolution},
      {"huge letters stay below the highest", {600, 600}, 1.0, 72, TextScale::kHighestResolution},
  };
  for (const ResolutionCase& testCase : cases) {
    EXPECT_EQ(TextScale::resolutionFor(testCase.heights, testCase.scale, testCase.declared), testCase.resolution)
        << testCase.name;
  }
}

TEST(TextScale, ComponentHeightsOfDrawnText) {
  // Eleven-point text on a 400 x 60 canvas, plus a 2 px rule and a 2 px speck that must not enter
  // the heights.
  QImage image = testing::drawText({400, 60}, {QStringLiteral("Codice 0123456789 ABCDEF")}, 11);
  {
    QPainter painter(&image);
    painter.fillRect(QRect(10, 50, 380, 2), Qt::black);  // a rule: far wider than high
    painter.fillRect(QRect(395, 5, 2, 2), Qt::black);    // a speck: too low
  }
  std::vector<int> heights = TextScale::componentHeights(EngineImage::prepare(image));
  ASSERT_GE(heights.size(), 18u);
  std::sort(heights.begin(), heights.end());
  // The middle element of the sorted heights is taken as the median.
  const int median = heights[heights.size() / 2];
  EXPECT_GE(median, 7);
  EXPECT_LE(median, 9);
  EXPECT_GE(heights.front(), TextScale::kMinimumComponentHeight);
  EXPECT_LE(heights.back(), 12);

  QImage blank(100, 100, QImage::Format_Grayscale8);
  blank.fill(255);
  // An all-white picture has no dark components.
  EXPECT_TRUE(TextScale::componentHeights(blank).empty());
}

}  // namespace
}  // namespace velquin
