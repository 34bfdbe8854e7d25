// SPDX-License-Identifier: GPL-3.0-or-later
// Small character tests shared by the detectors' pre-screens. All are exact
// (no locale): ASCII classes by code unit, Unicode classes by code point.
#pragma once

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/detection/Detection.h"

namespace velquin {

inline bool isAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
inline bool isAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}
inline bool isAsciiAlphanumeric(char16_t unit) { return isAsciiDigit(unit) || isAsciiLetter(unit); }
inline char16_t asciiUpper(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
}

// `text` with its ASCII capitals made small; other units unchanged.
inline std::u16string asciiLowered(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
  return out;
}

// Whether `word` is one of `words`.
template <std::size_t N>
bool isOneOf(const std::u16string_view (&words)[N], std::u16string_view word) {
  for (std::u16string_view candidate : words) {
    if (candidate == word) return true;
  }
  return false;
}

// Whether `text` holds an ASCII digit at `at` (false outside the text).
inline bool isAsciiDigitAt(std::u16string_view text, std::int64_t at) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && isAsciiDigit(text[static_cast<std::size_t>(at)]);
}

// Whether `text` holds `unit` at `at` (false outside the text).
inline bool isUnitAt(std::u16string_view text, std::int64_t at, char16_t unit) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && text[static_cast<std::size_t>(at)] == unit;
}

// The code point starting at `index` (a lone surrogate stands for itself).
inline UChar32 codePointAt(std::u16string_view text, std::int64_t index) {
  UChar32 c;
  int32_t i = static_cast<int32_t>(index);
  U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  return c;
}

// Units taken by the code point starting at `index`.
inline int codePointLength(std::u16string_view text, std::int64_t index) {
  return (U16_IS_LEAD(text[index]) && static_cast<std::size_t>(index + 1) < text.size() &&
          U16_IS_TRAIL(text[index + 1]))
             ? 2
             : 1;
}

// A decimal digit of any script (regular-expression \d).
inline bool isDecimalDigit(UChar32 c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

// Whether the code point starting at `index` is a decimal digit; ASCII without
// decoding.
inline bool isDecimalDigitAt(std::u16string_view text, std::int64_t index) {
  const char16_t unit = text[static_cast<std::size_t>(index)];
  if (unit < 0x80) return unit >= u'0' && unit <= u'9';
  return isDecimalDigit(codePointAt(text, index));
}

// A character that is a number (general category Nd, Nl or No).
inline bool isNumber(UChar32 c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

// The first index at or after `from` where `text` holds `a` or `b`, or the
// text's size when it holds neither there. Where the processor has SSE2 the
// units are compared sixteen at a time, so a scan for rare units costs little
// more than reading the text.
inline std::int64_t nextOfEither(std::u16string_view text, std::int64_t from, char16_t a, char16_t b) {
  const auto size = static_cast<std::int64_t>(text.size());
  const char16_t* units = text.data();
#if defined(__SSE2__)
  const __m128i soughtA = _mm_set1_epi16(static_cast<short>(a));
  const __m128i soughtB = _mm_set1_epi16(static_cast<short>(b));
  const auto hits = [&](std::int64_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, soughtA), _mm_cmpeq_epi16(block, soughtB))));
  };
  for (; from + 16 <= size; from += 16) {
    const unsigned low = hits(from);
    const unsigned high = hits(from + 8);
    if ((low | high) == 0) continue;
    return from + (low != 0 ? std::countr_zero(low) : 16 + std::countr_zero(high)) / 2;
  }
#endif
  while (from < size && units[from] != a && units[from] != b) ++from;
  return from;
}

// The line of `text` (ended by "\n" or "\r") that holds `at`, or nothing when it
// reaches further than `reach` units from `at` on either side.
inline std::optional<std::u16string_view> lineWithin(std::u16string_view text, std::int64_t at, std::int64_t reach) {
  const auto endsLine = [](char16_t unit) { return unit == u'\n' || unit == u'\r'; };
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = at;
  while (from > 0 && !endsLine(text[static_cast<std::size_t>(from - 1)])) {
    if (at - from >= reach) return std::nullopt;
    --from;
  }
  std::int64_t to = at;
  while (to < size && !endsLine(text[static_cast<std::size_t>(to)])) {
    if (to - at >= reach) return std::nullopt;
    ++to;
  }
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// A detection of `category` at [lower, upper) with the text's own value there.
inline Detection detectionAt(DetectionCategory category, std::u16string_view text,
                             std::int64_t lower, std::int64_t upper) {
  return {category, {lower, upper},
          std::u16string(text.substr(static_cast<std::size_t>(lower),
                                     static_cast<std::size_t>(upper - lower)))};
}

}  // namespace velquin
