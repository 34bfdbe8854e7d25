// SPDX-License-Identifier: GPL-3.0-or-later
// Table column names that follow their header cells through the redaction.
//
// A table's column names (the "name" of each "tableColumn") repeat the texts of its
// header row, and formulas name the columns ("Table1[Anna Berg]",
// "Table1[[#This Row],[Anna Berg]]"). When the redaction replaces a value in a
// header cell, however short, the column must follow, or its name keeps the value.
//
// TableHeaders::read() takes, for every table of every worksheet (relationships of
// type ".../table" of the sheet part; tables with headerRowCount="0" have no header
// row), the texts of the header cells as Spreadsheet::cellText reads them, located by
// their "r" references (cells and rows without one count on from the previous).
// followHeaders(), given the headers read before the sheets were redacted, reads them
// again and renames every column whose header cell changed and whose name was the
// header's old text to the header's new text, numbered (" 2", " 3", ...) where it
// would repeat another column's name of the table, and then the header cell shows
// the numbered name too, as a table's header cells and column names must agree;
// every structured reference to a
// renamed column ("[Old]" inside a formula, the characters "[", "]", "#" and "'"
// escaped with "'" as formulas write them) follows in the cell formulas of the
// worksheets, in the defined names of the workbook and in the calculated-column and
// totals-row formulas of the tables. A part it cannot parse is left as it is (the
// proof of the redaction then reports the value it still holds).
#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

#include "library/office/OfficePackage.h"
#include "library/office/Workbook.h"

namespace velquin::Spreadsheet {

class TableHeaders {
 public:
  static TableHeaders read(const OfficePackage& package, const Workbook& workbook);

  // Returns the old and new names of the renamed columns.
  std::map<QString, QString> followHeaders(OfficePackage& package, const Workbook& workbook) const;

 private:
  struct Table {
    std::string part;
    std::string sheet;  // the worksheet's part name
    std::vector<QString> headers;  // one per column, left to right
  };
  std::vector<Table> tables_;
};

}  // namespace velquin::Spreadsheet
