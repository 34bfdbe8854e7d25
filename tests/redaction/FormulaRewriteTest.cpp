// SPDX-License-Identifier: GPL-3.0-or-later
// Formula edits change only what they are for: the text inside string literals, or
// names and table columns where a formula uses them, never function names, sheet
// names, references or another workbook's names.
#include "library/redaction/FormulaRewrite.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

using Spreadsheet::renameColumns;
using Spreadsheet::renameNames;
using Spreadsheet::replaceInStringLiterals;

// A formula as the rewrite receives it, without a leading '=', and the exact text it must return.
struct Case {
  const char* formula;
  const char* expected;
};

// The callback is applied only to the contents of string literals: SUBTOTAL, the quoted sheet name
// and the table and column stay; a doubled quote "" escapes a quote, so the literal goes on past
// it; a trailing unclosed quote leaves the formula unchanged.
TEST(FormulaRewrite, LiteralsOnly) {
  const auto total = [](const QString& text) {
    return QString(text).replace(QStringLiteral("TOTAL"), QStringLiteral("[X]"));
  };
  const Case cases[] = {
      {"SUBTOTAL(9,A1:A2)", "SUBTOTAL(9,A1:A2)"},
      {"IF(A1=\"TOTAL\",1,0)", "IF(A1=\"[X]\",1,0)"},
      {"\"say \"\"TOTAL\"\"\"&A1", "\"say \"\"[X]\"\"\"&A1"},
      {"'TOTAL sheet'!A1&\"TOTAL\"", "'TOTAL sheet'!A1&\"[X]\""},
      {"TOTAL[TOTAL]&\"x", "TOTAL[TOTAL]&\"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaceInStringLiterals(c.formula, total), c.expected) << c.formula;
}

// The key is upper case while the formulas use "Revenue" and "revenue", so names match regardless
// of case. A name before "!" is a sheet and stays; "[1]!" points to another workbook and stays;
// "S!Revenue" is a name scoped to a sheet and is renamed. Longer tokens and literals stay.
TEST(FormulaRewrite, NamesWhereTheyAreUsed) {
  const std::map<QString, QString> renames = {{QStringLiteral("REVENUE"), QStringLiteral("Redacted_1")}};
  const Case cases[] = {
      {"SUM(Revenue[Amount])", "SUM(Redacted_1[Amount])"},
      {"revenue*2+REVENUE", "Redacted_1*2+Redacted_1"},
      {"Revenue!A1+'Revenue'!A1", "Revenue!A1+'Revenue'!A1"},
      {"[1]!Revenue+S!Revenue", "[1]!Revenue+S!Redacted_1"},
      {"RevenueTotal+Revenue2+\"Revenue\"", "RevenueTotal+Revenue2+\"Revenue\""},
  };
  for (const Case& c : cases) EXPECT_EQ(renameNames(c.formula, renames), c.expected) << c.formula;
}

// Columns match regardless of case. A bracket in the new name is escaped with an apostrophe, so
// "[EMAIL]" becomes "'[EMAIL']"; the source's escape is removed before lookup, so "Q'#1" finds the
// key "Q#1". Brackets inside a string literal are not a column.
TEST(FormulaRewrite, ColumnsOfStructuredReferences) {
  const std::map<QString, QString> renames = {{QStringLiteral("ANNA@EXAMPLE.COM"), QStringLiteral("[EMAIL]")},
                                              {QStringLiteral("Q#1"), QStringLiteral("Q 2")}};
  const Case cases[] = {
      {"SUM(T[anna@example.com])", "SUM(T['[EMAIL']])"},
      {"T[[#This Row],[anna@example.com]]", "T[[#This Row],['[EMAIL']]]"},
      {"[@anna@example.com]*2", "[@'[EMAIL']]*2"},
      {"T[Q'#1]", "T[Q 2]"},
      {"T[Other]&\"[anna@example.com]\"", "T[Other]&\"[anna@example.com]\""},
  };
  for (const Case& c : cases) EXPECT_EQ(renameColumns(c.formula, renames), c.expected) << c.formula;
}

}  // namespace
}  // namespace velquin
