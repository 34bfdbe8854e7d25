// SPDX-License-Identifier: GPL-3.0-or-later
// The letter shape of a word, as the name rules read it: how many letters it has,
// whether the first is a capital, whether all are, and whether it holds nothing but
// letters, combining marks and apostrophes (typed or typographic). Stateless.
#pragma once

#include <cstddef>
#include <string_view>

namespace velquin {

struct LetterShape {
  std::size_t letters = 0;
  bool firstUpper = false;
  bool allUpper = true;
  bool onlyLettersAndApostrophes = true;
};

// Whether `unit` is an apostrophe a name may hold ("D'Amico", "D’Amico").
bool isApostrophe(char16_t unit);

LetterShape letterShapeOf(std::u16string_view word);

}  // namespace velquin
