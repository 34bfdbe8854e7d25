// SPDX-License-Identifier: GPL-3.0-or-later
// Case- and accent-blind folding of a text, with a map back to the source.
//
// foldText() walks the text code point by code point: canonical decomposition
// (NFD), non-spacing marks (general category Mn) dropped, then Unicode default
// full case folding, independent of any locale. So "Città" and "citta\u0300"
// both fold to "citta", and "Straße" folds to "strasse". Characters without a
// decomposition stay themselves apart from their case: ø, đ and ł are not o, d
// and l. Format characters such as U+200B and U+00AD are ordinary characters and
// are kept. A lone surrogate is kept as it is.
//
// For every folded unit the result records where the source code point it came
// from starts (its end follows from the source text), so a range of folded units
// maps back to an exact range of the source text. Units of one source code point (the two "s" of "ß") share the
// same source range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

struct FoldedText {
  std::u16string units;
  // Parallel to `units`: where the source code point each unit came from starts.
  std::vector<std::int32_t> sourceStart;

  // Where the source code point of unit `index` ends; `source` is the text that
  // was folded.
  std::size_t sourceEnd(std::size_t index, std::u16string_view source) const {
    const auto start = static_cast<std::size_t>(sourceStart[index]);
    const bool pair = start + 1 < source.size() && source[start] >= 0xD800 && source[start] <= 0xDBFF &&
                      source[start + 1] >= 0xDC00 && source[start + 1] <= 0xDFFF;
    return start + (pair ? 2 : 1);
  }

  // Whether folded position `index` (0..units.size()) lies between the folded
  // units of two source code points rather than inside one's expansion.
  bool isSourceBoundary(std::size_t index) const {
    return index == 0 || index == units.size() || sourceStart[index] != sourceStart[index - 1];
  }
};

// The folded text with its offset map.
FoldedText foldText(std::u16string_view text);

// The folded units alone, for comparison keys.
std::u16string foldedKey(std::u16string_view text);

// The number of grapheme clusters (user-perceived characters) in `text`, the
// length measure of custom terms.
std::size_t graphemeClusterCount(std::u16string_view text);

}  // namespace velquin
