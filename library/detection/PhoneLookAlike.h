// SPDX-License-Identifier: GPL-3.0-or-later
// Phone-number candidates that the text around them shows to be something else.
//
// `isPhoneLookAlike` is true for a candidate at [start, end) of `text` that is
//   - the seconds of a time and what follows them: it begins (after an optional
//     "(") with two digits (at most 60) right after the hours and minutes "H:MM:"
//     or "HH:MM:" of a clock time (hours at most 24, no digit before them), as
//     the year and UTC offset in "Mon, 07 Mar 2022 10:00:07 -0700" and
//     "Thu May 3 11:18:02 2018 -0700";
//   - a package version inside brackets: the candidate lies within "(" and ")"
//     that enclose, with no space, [epoch ":"] upstream ["-" revision] (the
//     "(" may be followed by a relation "<<", "<=", "=", ">=" or ">>" and
//     spaces, as in a package's dependencies), where the upstream version
//     begins with a digit, holds a digit followed by "." or "~" and then a
//     letter or digit, and has no "-"; and the version shows it is no number
//     written in brackets by an epoch, a "~", an upstream part that begins
//     with a single digit, or a revision whose all-digit parts have one or two
//     digits, as in "foo (0.99.30-4.1) unstable" or "(>= 1:0.9.10-1.1)";
//   - a US ZIP+4 code: five digits, "-" and four digits, after a US state or
//     territory code and spaces, with a space and an optional comma between the
//     code and a letter before it (the end of the city's name), as in
//     "Boston, MA 02110-1301" and "Boston MA 02110-1301", or before an optional
//     ",", spaces and "USA" ("02110-1301, USA");
//   - a piece of another number or code (see NumberLookAlike).
// No Italian number has these shapes: its first group is an area code of two to
// four digits or a mobile prefix of three, its groups are joined by spaces, dots,
// dashes or slashes (never "~" or ":"), it is not split into a last group of one
// or two digits by a dash, and a clock time or a US state code does not stand
// right before it. The context read never crosses a line end.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

bool isPhoneLookAlike(std::u16string_view text, std::int64_t start, std::int64_t end);

}  // namespace velquin
