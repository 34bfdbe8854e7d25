// SPDX-License-Identifier: GPL-3.0-or-later
// How the digit groups of a card number written with separators look.
//
// `isCardGroupLayout` is true for the digit counts of the groups a card is
// printed in: one group (no separators), groups of four, the last of one to four digits (4-4-4-1 up to
// 4-4-4-4-3), or 4-6-5 and 4-6-4. The retry on sub-spans of a candidate's groups
// takes only such spans, so pieces of hex dumps, number tables and runs of small
// groups are not read as cards.
//
// `dropCardsInNumberTables` removes the cards that lie in a chain of digit
// groups (digits, each group joined to the next by one space or "-") with more
// than two groups that are in no card of that chain: a card may share its chain
// with other cards, a stray group before it, an expiry or a CVV group, or an
// expiry (month, year in two or four digits) followed by a security code of
// three or four digits ("4111 1111 1111 1111 12 26 123"), but not with a table
// of numbers ("6282 6319 6357 6394 6432 6469 6507 6545 6583").
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

bool isCardGroupLayout(const std::vector<int>& groupDigits);

void dropCardsInNumberTables(std::u16string_view text, std::vector<Detection>& cards);

}  // namespace velquin
