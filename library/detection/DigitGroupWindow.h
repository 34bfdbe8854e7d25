// SPDX-License-Identifier: GPL-3.0-or-later
// What the phone matcher (region "IT", leniency VALID) finds in a window of
// plain digit groups, decided without running it.
//
// A window is a maximal run of number-part characters that no extension label
// touches (see PhoneDetector). `decideDigitGroupWindow` handles the window that
// holds, between spaces and dots, one candidate written only with ASCII digit
// groups joined by single spaces or single dots, optionally opened by "+", by
// "(" or by a bracketed group such as "(06)", with at most 17 digits, and whose
// neighbours pass the matcher's checks (no Latin letter, "%", "$" or ":" beside
// it; the edges of `text` count as line edges). For that candidate the matcher
//   - reports the whole candidate when its digits make a valid number, and
//   - otherwise tries the groups it splits the candidate into (at brackets,
//     dots and spaces) and reports the first valid one, and nothing when none is.
// The decision is `whole` or `nothing` only when every number involved has an
// exact validity (see PhoneNumberValidity); any other window is `undecided` and
// goes to the matcher.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

struct DigitGroupDecision {
  enum Kind { undecided, nothing, whole };
  Kind kind = undecided;
  // For `whole`: the candidate, [start, end) in the text.
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Decides the window [start, end) of `text`.
DigitGroupDecision decideDigitGroupWindow(std::u16string_view text, std::int64_t start, std::int64_t end);

}  // namespace velquin
