// SPDX-License-Identifier: GPL-3.0-or-later
// New names for the defined names and tables of a workbook whose names hold a chosen
// value: a placeholder such as "[NAME]" is no valid name, and a name changed in one
// place only leaves every formula using it broken.
//
// namesToRename() reads the "definedName" elements of the workbook part and the
// "name" and "displayName" of every table part (parts under "xl/tables/" named like
// XML) and gives each name that holds a value (as ValueScrub::replaceAll finds it)
// a new one, "Redacted_" and a number, raised until no name of the workbook has it
// (case ignored). Names compare case-insensitively, as the application's do, so all
// spellings of one name get the same new name; built-in names ("_xlnm." ones) are
// never renamed. Table columns whose names hold a value get the name with the values
// replaced, made unique within their table (" 2", " 3", ... appended). The result
// maps old names, upper-cased, to the new ones, ready for SpreadsheetPartRewrite.h,
// which writes them everywhere; a column name met in several tables keeps the first
// new name. Parts that cannot be parsed contribute no names.
#pragma once

#include <QString>

#include <map>
#include <string>

#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetScrub.h"

namespace velquin::Spreadsheet {

struct Renames {
  std::map<QString, QString> names;    // defined names and tables
  std::map<QString, QString> columns;  // table columns
};

Renames namesToRename(const OfficePackage& package, const std::string& workbookPart, const ValueScrub& values);

}  // namespace velquin::Spreadsheet
