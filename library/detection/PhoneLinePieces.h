// SPDX-License-Identifier: GPL-3.0-or-later
// Cuts a long line of text into pieces that no phone-number candidate crosses,
// so the matcher's cost stays linear in the line.
//
// `cutIntoPieces` leaves a line of at most 4,000 units whole. A longer line is
// cut, after at least 4,000 units of each piece, at the first place where no
// candidate can cross: a digit, "+" or "(" right after a tab, or after "," or
// ";" and spaces, with no extension label before those separators (a candidate
// crosses a tab or a comma only inside an extension). A piece that reaches
// 16,000 units without such a place is cut at its first space after 4,000
// units, else at 16,000 (never inside a surrogate pair).
#pragma once

#include <string_view>
#include <vector>

namespace velquin {

void cutIntoPieces(std::u16string_view line, std::vector<std::u16string_view>& pieces);

}  // namespace velquin
