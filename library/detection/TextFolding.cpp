// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/TextFolding.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <array>
#include <cstddef>
#include <memory>

namespace velquin {
namespace {

// Folding one code point gives at most a handful of units: full case folding
// expands a single code point to at most three.
struct FoldedCodePoint {
  // Eight units hold any expansion from full case folding. Units beyond eight would be dropped by
  // foldWithIcu's bounds checks.
  std::array<char16_t, 8> units{};
  std::uint8_t length = 0;
};

// Folds one code point in four steps. It takes the NFD decomposition, or the code point itself
// when there is none or NFD is unavailable. It drops non-spacing marks, applies default full case
// folding, and then drops any non-spacing marks the folding produced.
FoldedCodePoint foldWithIcu(UChar32 codePoint) {
  FoldedCodePoint result;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed;
  if (U_FAILURE(status) || !nfd->getDecomposition(codePoint, decomposed)) {
    decomposed = icu::UnicodeString(codePoint);
  }
  icu::UnicodeString baseCharacters;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) baseCharacters.append(c);
    i += U16_LENGTH(c);
  }
  baseCharacters.foldCase(U_FOLD_CASE_DEFAULT);
  for (int32_t i = 0; i < baseCharacters.length();) {
    const UChar32 c = baseCharacters.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) {
      // A supplementary result is split into its lead and trail units. For a BMP result the buffer
      // goes unused.
      const char16_t buffer[2] = {static_cast<char16_t>(U16_LEAD(c)), static_cast<char16_t>(U16_TRAIL(c))};
      const int32_t length = U16_LENGTH(c);
      if (length == 1) {
        if (result.length < result.units.size()) result.units[result.length++] = static_cast<char16_t>(c);
      } else {
        for (int32_t k = 0; k < length && result.length < result.units.size(); ++k) {
          result.units[result.length++] = buffer[k];
        }
      }
    }
    i += U16_LENGTH(c);
  }
  return result;
}

// Code points below this bound (Latin, Greek, Cyrillic and more) are folded
// through a table built once per process.
constexpr UChar32 kTableLimit = 0x800;

// Built on the first call by folding every code point below 0x800 through ICU, and kept for the
// process. Surrogates lie above the bound, so none of them is in the table.
const std::array<FoldedCodePoint, kTableLimit>& foldingTable() {
  static const auto table = [] {
    std::array<FoldedCodePoint, kTableLimit> built{};
    for (UChar32 c = 0; c < kTableLimit; ++c) built[c] = foldWithIcu(c);
    return built;
  }();
  return table;
}

// Calls append(unit, start) once for each folded unit, where start is the source offset of the
// code point the unit came from. ASCII takes a fast path: only A to Z change, for example 'Q'
// (0x51) + 32 gives 'q'.
template <typename Append>
void foldEach(std::u16string_view text, Append&& append) {
  const auto& table = foldingTable();
  const std::size_t length = text.size();
  std::size_t i = 0;
  while (i < length) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      append(static_cast<char16_t>(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit), i);
      ++i;
      continue;
    }
    const std::size_t start = i;
    UChar32 codePoint = unit;
    // A lead unit followed by a trail unit is decoded as one code point. Any other unit stands
    // alone.
    if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(text[i + 1])) {
      codePoint = U16_GET_SUPPLEMENTARY(unit, text[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    // A lone surrogate is appended unchanged with its own offset rather than being passed to ICU.
    if (U_IS_SURROGATE(codePoint)) {
      append(static_cast<char16_t>(codePoint), start);
      continue;
    }
    // Code points at or above the bound are folded through ICU on every occurrence, without
    // caching.
    const FoldedCodePoint folded = codePoint < kTableLimit ? table[codePoint] : foldWithIcu(codePoint);
    // All units of one expansion share one start. For example, "ß" at offset 4 appends 's' at 4
    // twice.
    for (std::uint8_t k = 0; k < folded.length; ++k) append(folded.units[k], start);
  }
}

}  // namespace

// Reserves the source length first, since most code points fold to a single unit.
FoldedText foldText(std::u16string_view text) {
  FoldedText folded;
  folded.units.reserve(text.size());
  folded.sourceStart.reserve(text.size());
  foldEach(text, [&](char16_t unit, std::size_t start) {
    // Expansions (ß, ligatures) rarely outgrow the source length by much: grow
    // by an eighth instead of doubling, which would double the peak memory.
    if (folded.sourceStart.size() == folded.sourceStart.capacity()) {
      // The next capacity is the old one plus an eighth plus 16. For example, 800 becomes 916.
      // Both buffers are reserved together so they grow in step.
      const std::size_t capacity = folded.sourceStart.capacity() + folded.sourceStart.capacity() / 8 + 16;
      folded.units.reserve(capacity);
      folded.sourceStart.reserve(capacity);
    }
    folded.units.push_back(unit);
    folded.sourceStart.push_back(static_cast<std::int32_t>(start));
  });
  return folded;
}

// Gives the same units as foldText(text).units but builds no offset map.
std::u16string foldedKey(std::u16string_view text) {
  std::u16string key;
  key.reserve(text.size());
  foldEach(text, [&](char16_t unit, std::size_t) { key.push_back(unit); });
  return key;
}

// Counts the boundaries that ICU's root-locale character iterator returns after the start; each
// boundary ends one cluster.
std::size_t graphemeClusterCount(std::u16string_view text) {
  if (text.empty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::size_t count = 0;
  if (U_SUCCESS(status) && iterator) {
    iterator->setText(utext, status);
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE;
         boundary = iterator->next()) {
      ++count;
    }
  }
  utext_close(utext);
  if (U_FAILURE(status)) {
    count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!U16_IS_TRAIL(text[i]) || i == 0 || !U16_IS_LEAD(text[i - 1])) ++count;
    }
  }
  return count;
}

}  // namespace velquin
