// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/TextNormalizer.h"

#include <cstddef>

namespace velquin::TextNormalizer {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Maps the listed units to ASCII space, hyphen-minus, apostrophe or double quote. Every other unit
// comes back unchanged, so the length of the text is preserved.
char16_t replacementFor(char16_t unit) {
  if (unit == 0x00A0 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
      unit == 0x205F || unit == 0x3000) {
    return u' ';
  }
  if ((unit >= 0x2010 && unit <= 0x2015) || unit == 0x2212 || unit == 0xFE58 ||
      unit == 0xFE63 || unit == 0xFF0D) {
    return u'-';
  }
  if (unit == 0x2018 || unit == 0x2019 || unit == 0x201B || unit == 0x02BC) return u'\'';
  if (unit == 0x201C || unit == 0x201D || unit == 0x201F) return u'"';
  return unit;
}

}  // namespace

// Works in place on a copy, replacing units one for one, so offsets into the result and into
// `text` agree.
std::u16string normalize(std::u16string_view text) {
  std::u16string result(text);
  const std::size_t size = result.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t unit = result[i];
    // None of the replaced units lies below U+00A0, so ASCII and Latin-1 controls are passed over
    // at once.
    if (unit < 0x00A0) continue;
    if (isHighSurrogate(unit)) {
      // A valid pair is skipped as a whole, so no supplementary code point is ever altered.
      if (i + 1 < size && isLowSurrogate(result[i + 1])) {
        ++i;
      } else {
        result[i] = 0xFFFD;
      }
      continue;
    }
    if (isLowSurrogate(unit)) {
      // A low surrogate reached here was not preceded by a high one, because a valid pair's low
      // unit was already skipped.
      result[i] = 0xFFFD;
      continue;
    }
    result[i] = replacementFor(unit);
  }
  return result;
}

}  // namespace velquin::TextNormalizer
