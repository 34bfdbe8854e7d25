// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet references a formula writes as text: INDIRECT("'Anna Berg'!A1"),
// HYPERLINK("#Acme!A1"). A chosen value inside the sheet name of such a reference is
// taken out by renaming the sheet (SpreadsheetSheetNames.h), which rewrites the
// reference with every other one, not by a placeholder that would leave the formula
// naming no sheet.
//
// sheetNamesInLiterals() gives, for a formula cell read with its literals
// (formulaCellText() of SpreadsheetReading.h), the range in the cell's text of each
// literal's sheet name that names one of `sheets`: a literal that starts, after an
// optional "#", with a quoted name ("'Anna Berg'!", the quote doubled inside) or a
// plain one ("Acme!"), followed by "!".
// takeOutSheetNames() removes from `spans` each span lying inside one of those
// ranges and adds the sheet's name to `rename`.
#pragma once

#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "library/office/SpreadsheetReading.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Spreadsheet {

using SheetNameRanges = std::vector<std::pair<Utf16Range, QString>>;

// The range of the sheet name a reference written as text starts with, after an
// optional "#" ("'Anna Berg'!A1", "#Acme!A1"), with the name, when it names one of
// `sheets`; a hyperlink's location is such a text.
std::optional<std::pair<Utf16Range, QString>> sheetNameInReference(const QString& reference,
                                                                   const std::vector<QString>& sheets);

SheetNameRanges sheetNamesInLiterals(const FormulaCellText& read, const std::vector<QString>& sheets);

void takeOutSheetNames(std::vector<Redactor::Span>& spans, const SheetNameRanges& names, std::set<QString>& rename);

}  // namespace velquin::Spreadsheet
