// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/LetterShape.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdint>

namespace velquin {

// Only the typed apostrophe U+0027 and the typographic U+2019.
bool isApostrophe(char16_t unit) { return unit == u'\'' || unit == u'\u2019'; }

LetterShape letterShapeOf(std::u16string_view word) {
  LetterShape shape;
  for (std::size_t i = 0; i < word.size();) {
    UChar32 c;
    // U16_NEXT joins a surrogate pair into one code point, so a letter outside the BMP counts
    // once.
    U16_NEXT(word.data(), i, word.size(), c);
    const std::uint32_t mask = U_GET_GC_MASK(c);
    if ((mask & U_GC_L_MASK) != 0) {
      // Titlecase letters count as capitals alongside upper-case ones.
      const bool upper = (mask & (U_GC_LU_MASK | U_GC_LT_MASK)) != 0;
      if (shape.letters == 0) shape.firstUpper = upper;
      if (!upper) shape.allUpper = false;
      ++shape.letters;
    } else if ((mask & U_GC_M_MASK) == 0 && !isApostrophe(static_cast<char16_t>(c))) {
      shape.onlyLettersAndApostrophes = false;
    }
  }
  return shape;
}

}  // namespace velquin
