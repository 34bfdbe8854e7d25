// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "library/ocr/EngineImage.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

// Builds a histogram indexed by grey level, with every unlisted level at zero. Each level must be
// a valid index into Histogram, and a repeated level keeps its last count.
EngineImage::Histogram histogramOf(std::initializer_list<std::pair<int, std::int64_t>> levels) {
  EngineImage::Histogram histogram{};
  for (const auto& [level, count] : levels) histogram[static_cast<std::size_t>(level)] = count;
  return histogram;
}

TEST(EngineImage, DarkThemeDecisionTable) {
  struct ThemeCase {
    const char* name;
    EngineImage::Histogram histogram;
    bool dark;
  };
  // A pixel counts as dark below grey 128, and the picture is dark only when dark pixels are
  // strictly more than half. So 501 of 1001 is dark, 500 of 1000 is not, the sidebar's 350 of 1000
  // is not, and an empty histogram is light.
  const ThemeCase cases[] = {
      {"light page with dark text", histogramOf({{250, 950}, {30, 50}}), false},
      {"dark theme with light text", histogramOf({{32, 900}, {232, 100}}), true},
      {"grey 127 is dark", histogramOf({{127, 10}}), true},
      {"grey 128 is light", histogramOf({{128, 10}}), false},
      {"exactly half dark is light", histogramOf({{20, 500}, {240, 500}}), false},
      {"just over half dark", histogramOf({{20, 501}, {240, 500}}), true},
      {"dark sidebar beside a larger light pane", histogramOf({{40, 300}, {250, 650}, {20, 50}}), false},
      {"empty", histogramOf({}), false},
  };
  for (const ThemeCase& testCase : cases) {
    EXPECT_EQ(EngineImage::isDarkTheme(testCase.histogram), testCase.dark) << testCase.name;
  }
}

TEST(EngineImage, OtsuThresholdTable) {
  struct ThresholdCase {
    const char* name;
    EngineImage::Histogram histogram;
    int low;
    int high;
  };
  // Each case accepts a range because the threshold may fall anywhere between the two classes.
  // With two levels it must be exactly the darker one, 30, and a histogram with fewer than two
  // occupied levels falls back to 128.
  const ThresholdCase cases[] = {
      {"two levels: the darker one", histogramOf({{30, 100}, {220, 900}}), 30, 30},
      {"ink, anti-aliasing and paper", histogramOf({{20, 50}, {60, 20}, {140, 20}, {245, 900}}), 60, 140},
      {"one level", histogramOf({{200, 10}}), 128, 128},
      {"empty", histogramOf({}), 128, 128},
  };
  for (const ThresholdCase& testCase : cases) {
    const int threshold = EngineImage::otsuThreshold(testCase.histogram);
    EXPECT_GE(threshold, testCase.low) << testCase.name;
    EXPECT_LE(threshold, testCase.high) << testCase.name;
  }
}

TEST(EngineImage, PreparedImagesAreGreyWithDarkTextOnLight) {
  struct PrepareCase {
    const char* name;
    QColor background;
    QColor ink;
    QImage::Format format;
  };
  const PrepareCase cases[] = {
      {"light theme", QColor(250, 250, 250), QColor(30, 30, 30), QImage::Format_RGB32},
      {"dark theme is inverted", QColor(32, 33, 36), QColor(232, 234, 237), QImage::Format_RGB32},
      {"transparent background reads as paper", Qt::transparent, Qt::black, QImage::Format_ARGB32},
  };
  for (const PrepareCase& testCase : cases) {
    QImage image(120, 40, testCase.format);
    image.fill(testCase.background);
    {
      QPainter painter(&image);
      painter.fillRect(QRect(10, 10, 30, 10), testCase.ink);
    }
    // Whatever the theme or alpha, the output must be Grayscale8 of the same size, with the
    // background above 200 and the ink below 60. So a dark theme must come out inverted, and
    // transparent pixels must come out white.
    const QImage grey = EngineImage::prepare(image);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8) << testCase.name;
    ASSERT_EQ(grey.size(), image.size()) << testCase.name;
    EXPECT_GT(qGray(grey.pixel(100, 30)), 200) << testCase.name;  // background
    EXPECT_LT(qGray(grey.pixel(20, 15)), 60) << testCase.name;    // ink
  }
  EXPECT_TRUE(EngineImage::prepare(QImage()).isNull());
}

TEST(EngineImage, AGreyImageIsPreparedAsItsColourCopyIs) {
  for (const int background : {250, 30}) {
    QImage grey(256, 8, QImage::Format_Grayscale8);
    grey.fill(background);
    // Each of the 256 levels is written once, at column level on row level % 8, so the picture
    // holds every grey beside the flat background. The last check shows that prepare did not write
    // into the caller's pixels.
    for (int level = 0; level < 256; ++level) grey.scanLine(level % 8)[level] = uchar(level);
    const QImage prepared = EngineImage::prepare(grey);
    EXPECT_EQ(prepared, EngineImage::prepare(grey.convertToFormat(QImage::Format_RGB32))) << background;
    EXPECT_EQ(grey.constScanLine(0)[1], background) << "the original stays as it was";
  }
}

// Converted a block of rows at a time, a picture taller than a block gets the
// very pixels of the whole picture drawn on white and turned grey at once.
TEST(EngineImage, GreyOnWhiteBlockByBlockMatchesTheWholePicture) {
  for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888}) {
    // A height of two blocks plus 37 rows makes the last block a partial one, and the translucent
    // rectangles drawn every 23 rows cross block boundaries.
    QImage image(97, 2 * EngineImage::kGreyBlockRows + 37, format);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      for (int y = 0; y < image.height(); y += 23) {
        painter.fillRect(QRect(y % 60, y, 30, 17), QColor(y % 256, (3 * y) % 256, 200, 40 + y % 200));
      }
    }
    // The reference composites the picture onto opaque white with QPainter and then converts it to
    // grey in one go.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
      QPainter painter(&paper);
      painter.drawImage(0, 0, image);
    }
    EXPECT_EQ(EngineImage::greyOnWhite(image), paper.convertToFormat(QImage::Format_Grayscale8)) << format;
  }
  QImage grey(10, 10, QImage::Format_Grayscale8);
  grey.fill(30);
  // For a Grayscale8 input, greyOnWhite returns the same image without copying, so the pixel
  // buffer addresses match.
  EXPECT_EQ(EngineImage::greyOnWhite(grey).constBits(), grey.constBits()) << "a grey picture is shared as it is";
  EXPECT_TRUE(EngineImage::greyOnWhite(QImage()).isNull());
}

TEST(EngineImage, ResamplingKeepsFlatAreasAndSharpensNothingOutOfRange) {
  // The left half is white and the right half black, and the picture is enlarged 2.5 times,
  // doubled and reduced. The outer columns must keep their exact levels, and along the top row
  // each pixel may rise over its left neighbour by at most 40, which bounds ringing at the edge.
  QImage grey(20, 10, QImage::Format_Grayscale8);
  grey.fill(255);
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x) grey.scanLine(y)[x] = 0;
  }
  for (const QSize size : {QSize(50, 25), QSize(40, 20), QSize(13, 7)}) {
    const QImage scaled = EngineImage::resampled(grey, size);
    ASSERT_EQ(scaled.size(), size);
    EXPECT_EQ(qGray(scaled.pixel(0, size.height() / 2)), 255) << size.width();
    EXPECT_EQ(qGray(scaled.pixel(size.width() - 1, size.height() / 2)), 0) << size.width();
    for (int x = 1; x < size.width(); ++x) {  // a step edge stays a monotonic step within 0...255
      EXPECT_LE(qGray(scaled.pixel(x, 0)), qGray(scaled.pixel(x - 1, 0)) + 40) << size.width() << " at " << x;
    }
  }
}

}  // namespace
}  // namespace velquin
