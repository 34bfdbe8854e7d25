// SPDX-License-Identifier: GPL-3.0-or-later
// The string literals of a cell formula as the text they can show (VisibleText.h).
//
// Each literal shows its characters, "\"\"" showing one quote. Literals the formula
// joins are joined the same way, so a value split over several literals is shown
// whole: two literals with only "&" between them are joined with nothing; two
// neighbouring arguments of CONCATENATE or CONCAT with nothing; two neighbouring
// arguments of TEXTJOIN after its second with its first argument when that is a
// literal. Any other two literals are parted by one space. Quoted sheet names
// ('...'), bracketed table and workbook references ([...], where "'" escapes the
// next character) and the text outside literals show nothing.
//
// bracketedReferenceEnd() gives the index just after the bracketed reference of
// `formula` that opens at `at` (nested brackets included, "'" escaping the next
// character), or the formula's length when it never closes.
#pragma once

#include <QString>

#include "library/office/VisibleText.h"

namespace velquin {

VisibleText formulaLiterals(const QString& formula);

qsizetype bracketedReferenceEnd(const QString& formula, qsizetype at);

}  // namespace velquin
