// SPDX-License-Identifier: GPL-3.0-or-later
// The characters text recognition takes for each other, and the bounded search
// over a reading's doubted characters.
//
// The look-alike classes are 0 O D Q, 1 I L, 2 Z, 5 S, 6 G, 7 T Z and 8 B. digitsLike()
// gives the digits an ASCII letter looks like, the likeliest first: one for the
// capitals and for o, i, l, z, s of their classes, and for the lower-case letters
// shaped like other digits, b for 6, q for 9 and g for 9 or 8 (empty for the
// other letters and for every other character); lettersLike() gives the capital
// letters a digit looks like, the likeliest first (empty for 3, 4, 9 and for
// every other character). lettersLikeLetter() gives the other capital letters a
// letter of either case is read for: I for L and T (a serif I), L and T for I;
// empty for every other letter. symbolLike() gives the letter or digit that a
// symbol recognition puts in its place stands for: '@' and '®' for 0 (a dotted
// zero), '|' for 1, '(' and '[' for I, '§' and '$' for 5, ')', ']' and '}' for J
// (the hook of a J); nothing for every other character.
//
// A Doubt is one position of a reading whose character has the class that the
// identifier's format rules out there, with the characters that may stand in its
// place. forEachRepair() puts every combination of the alternatives in place,
// one alternative per doubt, the first doubt's alternatives changing slowest,
// and calls `accepts` with the repaired reading until it returns true; it
// returns whether one did, and leaves `reading` as it found it. With no doubts,
// or more than kMostDoubts, it tries nothing: a reading with more wrong classes
// than that is taken as another text, and the search stays small (at most
// 3 x 3 x 3 readings).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquin::LookAlikes {

inline constexpr std::size_t kMostDoubts = 3;

std::u16string_view digitsLike(char16_t letter);
std::u16string_view lettersLike(char16_t digit);
std::u16string_view lettersLikeLetter(char16_t letter);
std::optional<char16_t> symbolLike(char16_t symbol);

struct Doubt {
  std::size_t index;
  std::u16string alternatives;
};

bool forEachRepair(std::u16string& reading, const std::vector<Doubt>& doubts,
                   const std::function<bool(const std::u16string&)>& accepts);

}  // namespace velquin::LookAlikes
