// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "library/analysis/FrameBands.h"

namespace velquin {
namespace {

using FrameBands::Band;

// One frame to split: its size, the measured text height (0 when none was measured) and the pixel
// budget.
struct LayoutCase {
  QSize size;
  int textHeight;
  std::int64_t budget;
};

TEST(FrameBands, BandsCoverEveryRowOverlapByTwoLinesAndStayNearTheirShareOfTheBudget) {
  const LayoutCase cases[] = {
      {{12078, 13446}, 14, FrameBands::kPixelBudget},  // a tiled diagram, 162 MP
      {{5000, 5000}, 30, FrameBands::kPixelBudget},    // just over the budget
      {{900, 1400}, 27, 300'000},                      // a test-sized budget
      {{40000, 700}, 10, 20'000'000},                  // wider than tall
      {{3000, 20000}, 0, FrameBands::kPixelBudget},    // no text measured
  };
  for (const LayoutCase& layoutCase : cases) {
    SCOPED_TRACE(std::to_string(layoutCase.size.width()) + "x" + std::to_string(layoutCase.size.height()));
    const FrameBands::Layout layout = FrameBands::layout(layoutCase.size, layoutCase.textHeight, layoutCase.budget);
    ASSERT_FALSE(layout.bands.empty());
    // The overlap must be at least four text lines tall and never under the fixed minimum, even
    // when the text height is 0.
    EXPECT_GE(layout.overlap, 4 * layoutCase.textHeight);
    EXPECT_GE(layout.overlap, FrameBands::kMinimumOverlap);
    // The first band starts at row 0 and the last ends at the frame's height, so no row is left
    // out.
    EXPECT_EQ(layout.bands.front().top, 0);
    EXPECT_EQ(layout.bands.back().bottom(), layoutCase.size.height());
    // These are the rows one band may take so that kBandsPerBudget bands fit the budget at this
    // width, with a floor of 1 row for very wide frames.
    const std::int64_t rowsForBudget = std::max<std::int64_t>(layoutCase.budget / FrameBands::kBandsPerBudget / layoutCase.size.width(), 1);
    for (std::size_t index = 0; index < layout.bands.size(); ++index) {
      const Band& band = layout.bands[index];
      // A band may exceed its share of the budget only up to four overlaps, when the overlap is
      // what sets its size; the +1 allows for rounding.
      EXPECT_LE(band.height, std::max<std::int64_t>(rowsForBudget, 4 * layout.overlap) + 1);
      if (index + 1 < layout.bands.size()) {
        // Each pair of neighbouring bands shares exactly `overlap` rows.
        EXPECT_EQ(band.bottom() - layout.bands[index + 1].top, layout.overlap);
        // Every band except the last is at least two overlaps tall.
        EXPECT_GE(band.height, 2 * layout.overlap);
      }
    }
    // Once the rows beyond the first overlap can hold 12 overlaps, at least kMinimumBands bands
    // are expected.
    if (layoutCase.size.height() - layout.overlap >= 4 * 3 * layout.overlap) {
      EXPECT_GE(layout.bands.size(), static_cast<std::size_t>(FrameBands::kMinimumBands));
    }
  }
  // A 24 MP frame gets no bands at all, while the 25 MP case above is marked as just over the
  // budget.
  EXPECT_TRUE(FrameBands::layout({4000, 6000}, 20, FrameBands::kPixelBudget).bands.empty());
  // A zero-sized frame yields no bands.
  EXPECT_TRUE(FrameBands::layout({0, 0}, 20, 1).bands.empty());
}

// A line of text at rows [top, bottom) of a 1000-row frame as `band`'s reading
// gives it: its box in fractions of the band, one symbol covering it all.
OCRPiece line(const QString& text, const Band& band, double left, double top, double bottom) {
  // Frame rows become fractions of the band. For band {0, 400} and rows 320–350, y = 0.8 and
  // height = 0.075. Width is always 0.2.
  const NormalizedRect box{left, (top - band.top) / band.height, 0.2, (bottom - top) / band.height};
  // The single symbol spans the whole text, from 0 to its length, with the line's own box.
  return OCRPiece{text, box, {OcrSymbol{{0, text.size()}, box}}, {}};
}

TEST(FrameBands, MergingDropsCutLinesAndKeepsOneReadingOfEachSharedLine) {
  // Bands are {top, height}: rows 0–400, 300–700 and 600–1000. Each neighbouring pair shares 100
  // rows.
  const std::vector<Band> bands{{0, 400}, {300, 400}, {600, 400}};
  std::vector<std::vector<OCRPiece>> pieces(3);
  pieces[0] = {line("alpha", bands[0], 0.1, 50, 80),
               line("shared once", bands[0], 0.1, 320, 350),  // 50 rows from its band's edge
               line("cut at the edge", bands[0], 0.1, 385, 400)};
  pieces[1] = {line("shared once", bands[1], 0.1, 321, 350),   // 21 rows from its band's edge
               line("cut at the edge IT60X0542811101000000123456", bands[1], 0.1, 385, 420),
               line("middle", bands[1], 0.5, 500, 530),
               line("beside, not shared", bands[1], 0.6, 320, 350),
               line("IT60 X054", bands[1], 0.1, 690, 700)};
  pieces[2] = {line("IT60 X054 2811 1010 0000 0123 456", bands[2], 0.1, 690, 720),
               line("omega", bands[2], 0.1, 900, 930)};
  // Output boxes are fractions of the 1000-row frame, e.g. row 320 becomes 0.32.
  const FrameBands::Merge merge = FrameBands::merged(bands, 1000, std::move(pieces));
  const std::vector<OCRPiece>& merged = merge.lines;
  EXPECT_TRUE(merge.cut.empty()) << "every cut line is held whole by a neighbouring band";

  QStringList texts;
  for (const OCRPiece& piece : merged) texts << piece.text;
  // Lines come back ordered top to bottom. For each shared or cut line only one reading remains.
  EXPECT_EQ(texts, (QStringList{"alpha", "shared once", "cut at the edge IT60X0542811101000000123456", "middle",
                                "beside, not shared", "IT60 X054 2811 1010 0000 0123 456", "omega"}));
  ASSERT_EQ(merged.size(), 7u);
  EXPECT_DOUBLE_EQ(merged[1].box.y, 0.32);  // the more central reading, from band 0
  EXPECT_DOUBLE_EQ(merged[2].box.y, 0.385);
  // 385–420 in the frame gives height 35/1000 = 0.035.
  EXPECT_DOUBLE_EQ(merged[2].box.height, 0.035);
  // The symbol box is mapped to frame fractions along with the line box.
  EXPECT_EQ(merged[2].symbols.front().box, merged[2].box);
  EXPECT_DOUBLE_EQ(merged[5].box.y, 0.69);
  EXPECT_DOUBLE_EQ(merged[6].box.y, 0.9);
}

TEST(FrameBands, ALineTallerThanTheOverlapIsReadAgainWholeAndOnce) {
  // A 160-row line crosses both edges of the 100 shared rows of two bands.
  const std::vector<Band> bands{{0, 500}, {400, 600}};
  std::vector<std::vector<OCRPiece>> pieces(2);
  // In the frame, band 0 sees "TALL VALUE" over rows 370–500, ending at its bottom edge.
  pieces[0] = {line("above", bands[0], 0.1, 100, 130), line("TALL VALUE", bands[0], 0.1, 370, 500)};
  // Band 1 sees rows 400–530, starting at its top edge. Neither band holds the line whole, so both
  // readings go to `cut` and neither to `lines`.
  pieces[1] = {line("TALL", bands[1], 0.1, 400, 530), line("below", bands[1], 0.1, 800, 830)};
  const FrameBands::Merge merge = FrameBands::merged(bands, 1000, std::move(pieces));
  QStringList texts;
  for (const OCRPiece& piece : merge.lines) texts << piece.text;
  EXPECT_EQ(texts, (QStringList{"above", "below"}));
  ASSERT_EQ(merge.cut.size(), 2u);

  const QSize frame(1000, 1000);
  const std::vector<QRect> regions = FrameBands::rereadRegions(merge.cut, frame);
  ASSERT_EQ(regions.size(), 1u) << "both cut parts lie in one region";
  const QRect& region = regions.front();
  // The region reaches at least 80 rows beyond the cut line's rows 370–530 on both sides.
  EXPECT_LE(region.top(), 370 - 80);
  EXPECT_GE(region.y() + region.height(), 530 + 80);
  EXPECT_EQ(region.left(), 0);

  // The region's reading: the tall line whole, a line cut by the region's own
  // edge, and a line the bands already hold.
  const auto inRegion = [&](const QString& text, double top, double bottom) {
    // Frame pixels become fractions of the region. Each piece sits at x = 100 px with a width of
    // 200 px, which is 0.1 and 0.2 of the 1000-wide frame.
    const NormalizedRect box{(100.0 - region.x()) / region.width(), (top - region.y()) / region.height(),
                             200.0 / region.width(), (bottom - top) / region.height()};
    return OCRPiece{text, box, {OcrSymbol{{0, text.size()}, box}}, {}};
  };
  // "edge" starts at the region's top row, so it is cut by the region's own edge and dropped.
  std::vector<OCRPiece> reread{inRegion("TALL VALUE 160", 370, 530), inRegion("edge", region.y(), region.y() + 20)};
  std::vector<OCRPiece> kept = merge.lines;
  kept.push_back(OCRPiece{"known", {0.1, 0.55, 0.2, 0.03}, {}, {}});
  reread.push_back(inRegion("known", 550, 580));
  const std::vector<OCRPiece> lines = FrameBands::regionLines(region, frame, std::move(reread), merge.cut, kept);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "TALL VALUE 160");
  // The result is back in frame fractions: 370/1000 = 0.37, and height 160/1000 = 0.16.
  EXPECT_NEAR(lines[0].box.y, 0.37, 1e-9);
  EXPECT_NEAR(lines[0].box.height, 0.16, 1e-9);
  EXPECT_NEAR(lines[0].box.x, 0.1, 1e-9);
}

}  // namespace
}  // namespace velquin
