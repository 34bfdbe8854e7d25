// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of a spreadsheet formula that keep its syntax: the text inside string
// literals, and the names it uses, are the only things changed.
//
// A formula is read as Excel writes it: string literals in double quotes ("" for
// one quote), sheet names in single quotes ('' for one quote), bracketed table,
// column and workbook references ([...], nested, "'" escaping the next character),
// and everything else. Nothing outside the part being edited moves, so function
// names, cell references and operators stay as they were whatever a replacement
// gives.
//
// replaceInStringLiterals(): each literal's text (quotes undoubled) goes through
// `replace`, and is written back with its quotes doubled.
// renameNames(): every name outside literals, quoted sheet names and brackets (a run
// of letters, digits, "_", ".", "\" and "?" not preceded by one of those) that equals
// a key of `renames` (keys upper-case; names compare ASCII- and Unicode-case-
// insensitively) becomes its value, unless a "!" follows (a sheet name) or "]!"
// precedes it (a name of another workbook). A table name before its bracketed column
// reference ("Revenue[Amount]") is such a name.
// renameColumns(): every innermost column name of a bracketed reference whose
// upper-case form is a key of `renames` ("@" of this row aside) becomes its value.
// escapedColumnName(): a column name as a structured reference writes it between its
// brackets ("[", "]", "#" and "'" escaped with "'").
#pragma once

#include <QString>

#include <functional>
#include <map>

namespace velquin::Spreadsheet {

QString replaceInStringLiterals(const QString& formula, const std::function<QString(const QString&)>& replace);

QString renameNames(const QString& formula, const std::map<QString, QString>& renames);

QString renameColumns(const QString& formula, const std::map<QString, QString>& renames);

QString escapedColumnName(const QString& name);

}  // namespace velquin::Spreadsheet
