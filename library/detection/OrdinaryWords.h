// SPDX-License-Identifier: GPL-3.0-or-later
// Title-case words that are never part of a person's name in running text.
//
// `isOrdinaryWord` is true, case- and accent-blind, for the English and Italian
// month and weekday names and their usual abbreviations ("May", "Thu", "Sun",
// "gen", "lun"), and for ordinary English and Italian words that stand
// capitalised at the start of a line, a heading or a button, or as a form label
// ("Delete", "Contact", "Copyright", "Version", "Oggetto", "Allegato"). The list
// leaves out words that are also common given names, such as "Domenica" and
// "Jan".
#pragma once

#include <string_view>

namespace velquin {

bool isOrdinaryWord(std::u16string_view word);

}  // namespace velquin
