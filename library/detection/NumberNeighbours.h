// SPDX-License-Identifier: GPL-3.0-or-later
// Whether another number beside a phone-number candidate shows that the
// candidate is one of a row of measurements.
//
// `hasNumberNeighbour` is true for a candidate at [start, end) of `text` when a
// number (digits, or digits, one "." and digits) stands before or after it on
// its line, apart only by spaces, tabs, ",", ";", "-" and brackets
// ("[1 0 0 -1 48 382.722992]", "364.869 637.184"), unless every such neighbour is
// a field of its own:
//   - in another field of a delimited row: a ",", ";" or tab (repeated for
//     empty fields, with spaces after it) parts them, and the row holds words or
//     stands under a first line of the text that holds words and as many of that
//     delimiter (a header): "Verdi;Paolo;328.4417092;3;12.90",
//     "Ricci Elena, 338.5507214, 18.75 EUR", "Esposito<TAB>Anna<TAB>340.2298815<TAB>80131";
//   - inside brackets the candidate stands outside of, on a line that holds
//     words: "392.7713406 (2 biglietti)";
//   - a time of day right before it that no other number precedes, on a line
//     that holds words: "ore 14.30 333.1234567", "alle 9:15 333.1234567".
// A row of numbers alone, with no header of words, stays a table of
// measurements. The context read never crosses a line end and is bounded.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

bool hasNumberNeighbour(std::u16string_view text, std::int64_t start, std::int64_t end);

}  // namespace velquin
