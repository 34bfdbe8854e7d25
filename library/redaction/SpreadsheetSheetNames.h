// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet names that hold a chosen value, renamed before the values are scrubbed: a
// placeholder such as "[NAME]" is no valid sheet name ("[" and "]" are refused), and
// a reference written with it would name another workbook.
//
// renameSheetsHolding() gives every sheet of the workbook part whose name holds a
// value (as ValueScrub::replaceAll finds it), or is one of `chosen` (names in which
// the review chose a value, however short), a neutral name: the word the workbook's
// default-looking sheet names use ("Sheet", "Foglio", "Feuil", "Tabelle", "Hoja",
// ...; "Sheet" when none does) followed by the sheet's position, as spreadsheet
// applications name new sheets ("Sheet3"), the number raised until no other sheet has
// the name (case ignored). Every reference to the sheet in the package's UTF-8 XML
// parts is rewritten to match: formulas of cells, defined names, chart series and
// hyperlinks ("'Old name'!A1", "Old!A1", with the quote also written as "&apos;" or
// "&#39;", and a quoted name also percent-encoded, "'Old%20name'!A1", as links'
// locations may write it), also inside the text of INDIRECT and HYPERLINK ("\"Old!A1\"",
// "\"#'Old name'!A1\"", where a cell reference follows the "!"), ranges of sheets
// ("First:Old!A1", "'First:Old name'!A1": written unquoted when both names allow
// it, as every reader takes that form) and the sources of pivot caches
// (sheet="Old"). Returns the new names by old name; a workbook part it cannot parse
// is left as it is (the proof then fails on the value it holds).
#pragma once

#include <QString>

#include <map>
#include <set>
#include <string>

#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetScrub.h"

namespace velquin::Spreadsheet {

std::map<QString, QString> renameSheetsHolding(OfficePackage& package, const std::string& workbookPart,
                                               const ValueScrub& values, const std::set<QString>& chosen);

}  // namespace velquin::Spreadsheet
