// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/TextFolding.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <string>
#include <utility>
#include <vector>

#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// One folding expectation: the folded UTF-16 units and, for each unit, the half-open source range
// [start, end) it came from.
struct FoldCase {
  std::u16string source;
  std::u16string folded;
  // For every folded unit, the source range it maps back to.
  std::vector<std::pair<int, int>> map;
};

TEST(TextFoldingTest, FoldsAndMapsEveryUnitBackToItsSourceCharacter) {
  // In Straße the ß at index 4 folds to two units, and both map to [4, 5). A dropped combining
  // mark leaves no unit, so for É + U+0301 + x the x starts at 2 while the e still ends at 1. The
  // two units of a surrogate pair both map to [0, 2).
  const std::vector<FoldCase> cases = {
      {u"", u"", {}},
      {u"AbC", u"abc", {{0, 1}, {1, 2}, {2, 3}}},
      {u"Stra\u00DFe", u"strasse", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 5}, {5, 6}}},
      {u"STRA\u1E9EE", u"strasse", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 5}, {5, 6}}},
      // Precomposed and decomposed accents fold alike; the mark maps nowhere.
      {u"Citt\u00E0", u"citta", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {u"Citta\u0300", u"citta", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {u"\u00C9\u0301x", u"ex", {{0, 1}, {2, 3}}},
      // Characters without a decomposition keep their identity.
      {u"S\u00F8ren \u0110 \u0141", u"s\u00F8ren \u0111 \u0142",
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
      // Format characters are ordinary characters.
      {u"Ac\u200Bme", u"ac\u200Bme", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {u"Ac\u00ADme", u"ac\u00ADme", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      // A surrogate pair is one source character of two units.
      {u"\U0001F600A", u"\U0001F600a", {{0, 2}, {0, 2}, {2, 3}}},
      {u"\U00010400", u"\U00010428", {{0, 2}, {0, 2}}},
      // A lone surrogate stays itself.
      {std::u16string(u"a\xD800" u"B"), std::u16string(u"a\xD800" u"b"), {{0, 1}, {1, 2}, {2, 3}}},
      // Dotted capital I decomposes to I + U+0307, then folds without a locale.
      {u"\u0130", u"i", {{0, 1}}},
      {u"\u0394\u03A3", u"\u03B4\u03C3", {{0, 1}, {1, 2}}},
      {u"\uFB01", u"fi", {{0, 1}, {0, 1}}},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(utf8(c.source));
    // foldText and foldedKey must give the same units; only foldText carries the map back to the
    // source.
    const FoldedText folded = foldText(c.source);
    EXPECT_EQ(folded.units, c.folded);
    EXPECT_EQ(foldedKey(c.source), c.folded);
    // Sizes are asserted rather than expected, so a mismatch stops this case before the loop below
    // indexes either vector.
    ASSERT_EQ(folded.sourceStart.size(), c.map.size());
    for (std::size_t i = 0; i < c.map.size(); ++i) {
      EXPECT_EQ(folded.sourceStart[i], c.map[i].first) << "unit " << i;
      // The end is read through sourceEnd with the source passed in and compared as size_t.
      EXPECT_EQ(folded.sourceEnd(i, c.source), static_cast<std::size_t>(c.map[i].second)) << "unit " << i;
    }
  }
}

TEST(TextFoldingTest, SourceBoundariesExcludeTheMiddleOfAnExpansion) {
  // In "assb", position 2 falls between the two units of ß's expansion. Of the five positions
  // 0..4, with the end included, it is the only one that is not a source boundary.
  const FoldedText folded = foldText(u"a\u00DFb");
  ASSERT_EQ(folded.units, u"assb");
  const std::vector<bool> expected = {true, true, false, true, true};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(folded.isSourceBoundary(i), expected[i]) << i;
}

TEST(TextFoldingTest, CountsGraphemeClusters) {
  const std::vector<std::pair<std::u16string, std::size_t>> cases = {
      {u"", 0},
      {u"ab", 2},
      {u"e\u0301", 1},
      {u"\U0001F600", 1},
      {u"\U0001F468\u200D\U0001F469", 1},
      {u"a b", 3},
  };
  // Counts are of user-perceived characters. e plus a combining accent is one, a surrogate-pair
  // emoji is one, two emoji joined by U+200D are one, and a space counts like any letter.
  for (const auto& [text, count] : cases) EXPECT_EQ(graphemeClusterCount(text), count) << utf8(text);
}

TEST(TextFoldingTest, FoldingALongMixedTextKeepsTheMapMonotone) {
  std::u16string text;
  // Each repetition adds a combining mark, an expansion, a surrogate pair and precomposed letters,
  // so 2000 of them mix every mapping shape in one long text.
  for (int i = 0; i < 2000; ++i) text += u"Citta\u0300 Stra\u00DFe \U0001F600 \u00C5ngstr\u00F6m ";
  const FoldedText folded = foldText(text);
  ASSERT_EQ(folded.units.size(), folded.sourceStart.size());
  for (std::size_t i = 1; i < folded.units.size(); ++i) {
    // sourceStart must never go back, and each unit's source range must be non-empty.
    ASSERT_LE(folded.sourceStart[i - 1], folded.sourceStart[i]);
    ASSERT_LT(static_cast<std::size_t>(folded.sourceStart[i]), folded.sourceEnd(i, text));
  }
  // The text ends in a space that folds to itself, so the last unit's end must equal the full
  // source length.
  EXPECT_EQ(folded.sourceEnd(folded.units.size() - 1, text), text.size());
}

}  // namespace
}  // namespace velquin
