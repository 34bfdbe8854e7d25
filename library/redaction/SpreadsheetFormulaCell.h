// SPDX-License-Identifier: GPL-3.0-or-later
// Chosen values in a worksheet cell that holds a formula, replaced so that the cell
// keeps its formula and recalculating the copy does not bring a value back.
//
// - replaceInFormulaCellText(): the cell reads its formula's literals besides its
//   value (formulaCellText() of SpreadsheetReading.h). The spans over the literals
//   are replaced inside them, keeping the formula valid (a value split over literals
//   leaves its placeholder in the first and empties the others). A span over the
//   value is replaced in the value, which the cell then stores as a string, and each
//   occurrence of its text in the literals is replaced too.
// - replaceInFormulaAndCachedValue(): the cell has a formula of its own (not shared)
//   and shows its cached value `shown`. Each chosen span of `shown` is replaced in the
//   cached value, and every occurrence of its value in the formula's literals is
//   replaced by the same placeholder; the cell then stores its result as a string
//   ("t" = "str", one "v" after "f"). It is done only when every chosen value stands
//   in the literals (as FormulaLiterals.h joins them) and, once replaced, the
//   literals even all joined together (case ignored) no longer hold any: a value the
//   formula builds from references would come back on recalculation. Otherwise the
//   cell is left as it is and false is returned; the caller then writes the cell as
//   plain text without its formula.
#pragma once

#include <QString>

#include <libxml/tree.h>

#include <vector>

#include "library/office/SpreadsheetReading.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Spreadsheet {

void replaceInFormulaCellText(xmlNode* cell, const FormulaCellText& read, const std::vector<Redactor::Span>& spans);

bool replaceInFormulaAndCachedValue(xmlNode* cell, const QString& shown, const std::vector<Redactor::Span>& spans);

}  // namespace velquin::Spreadsheet
