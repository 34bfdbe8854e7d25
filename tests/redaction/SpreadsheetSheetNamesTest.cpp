// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets whose names hold a chosen value get a neutral name in the workbook's own
// word for "Sheet", and every way a part refers to them follows.
#include "library/redaction/SpreadsheetSheetNames.h"

#include <gtest/gtest.h>

#include "library/office/OfficePackage.h"

namespace velquin {
namespace {


OfficePackage packageOf(const std::vector<std::pair<std::string, std::string>>& parts) {
  OfficePackage package;
  for (const auto& [name, text] : parts) package.setPart(name, toBytes(text));
  return package;
}

std::string workbookWith(const std::vector<std::string>& names) {
  std::string xml = "<workbook><sheets>";
  for (const auto& name : names) xml += "<sheet name=\"" + name + "\"/>";
  return xml + "</sheets><definedNames><definedName name=\"Total\">'Anna Rossi'!$B$1</definedName></definedNames></workbook>";
}

TEST(SpreadsheetSheetNames, RenamedSheetsAreFollowedByEveryReference) {
  const Spreadsheet::ValueScrub values(std::vector<Spreadsheet::ScrubValue>{
      {u"Anna Rossi", u"[NAME]"}, {u"Bob Kent", u"[NAME]"}, {u"Kent", u"[NAME]"}});
  struct Case {
    std::vector<std::string> sheets;
    std::string formula;
    std::string renamedFormula;
    std::string newName;
  };
  const Case cases[] = {
      {{"Summary", "Anna Rossi"}, "'Anna Rossi'!B1+1", "'Sheet2'!B1+1", "Sheet2"},
      {{"Foglio1", "Anna Rossi"}, "SUM(&apos;Anna Rossi&apos;!B1:B3)", "SUM(&apos;Foglio2&apos;!B1:B3)", "Foglio2"},
      {{"Sheet2", "Anna Rossi"}, "'Anna Rossi'!B1", "'Sheet3'!B1", "Sheet3"},
      {{"Summary", "Kent"}, "Kent!B1+Kentish!B1+\"Kent!\"", "'Sheet2'!B1+Kentish!B1+\"Kent!\"", "Sheet2"},
      {{"Summary", "Anna Rossi's"}, "'Anna Rossi''s'!A1", "'Sheet2'!A1", "Sheet2"},
      {{"Summary", "Kent"}, "SUM(Summary:Kent!A1)", "SUM(Summary:Sheet2!A1)", "Sheet2"},
      {{"Summary", "Kent"}, "SUM(Kent:Summary!A1)*2", "SUM(Sheet2:Summary!A1)*2", "Sheet2"},
      {{"Jan", "Anna Rossi"}, "SUM('Jan:Anna Rossi'!A1)", "SUM(Jan:Sheet2!A1)", "Sheet2"},
      {{"Jan", "Anna Rossi"}, "SUM(&apos;Jan:Anna Rossi&apos;!A1)", "SUM(Jan:Sheet2!A1)", "Sheet2"},
      {{"Jan 1", "Anna Rossi"}, "SUM('Jan 1:Anna Rossi'!A1)", "SUM('Jan 1:Sheet2'!A1)", "Sheet2"},
      {{"ABC1", "Kent"}, "SUM('ABC1:Kent'!A1)", "SUM('ABC1:Sheet2'!A1)", "Sheet2"},
      {{"Summary", "Kent"}, "SUM(Kent!A1:Kent!B2)", "SUM('Sheet2'!A1:'Sheet2'!B2)", "Sheet2"},
      {{"Summary", "Anna Rossi"}, "INDIRECT(\"'Anna Rossi'!A1\")", "INDIRECT(\"'Sheet2'!A1\")", "Sheet2"},
      {{"Summary", "Kent"}, "INDIRECT(\"Kent!A1\")", "INDIRECT(\"'Sheet2'!A1\")", "Sheet2"},
      {{"Summary", "Anna Rossi"}, "HYPERLINK(\"#'Anna Rossi'!A1\",\"Go\")", "HYPERLINK(\"#'Sheet2'!A1\",\"Go\")",
       "Sheet2"},
      {{"Summary", "Kent"}, "HYPERLINK(\"#Kent!$A$1\")", "HYPERLINK(\"#'Sheet2'!$A$1\")", "Sheet2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    OfficePackage package = packageOf({{"xl/workbook.xml", workbookWith(c.sheets)},
                                       {"xl/worksheets/sheet1.xml", "<worksheet><f>" + c.formula + "</f></worksheet>"},
                                       {"xl/pivotCache/pivotCacheDefinition1.xml",
                                        "<pivotCacheDefinition><worksheetSource sheet=\"" + c.sheets[1] +
                                            "\"/></pivotCacheDefinition>"}});
    const auto renamed = Spreadsheet::renameSheetsHolding(package, "xl/workbook.xml", values, {});
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed.begin()->second.toStdString(), c.newName);
    const std::string workbook(asText(*package.part("xl/workbook.xml")));
    EXPECT_NE(workbook.find("name=\"" + c.newName + "\""), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("name=\"" + c.sheets[0] + "\""), std::string::npos) << workbook;
    const std::string sheet(asText(*package.part("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(sheet, "<worksheet><f>" + c.renamedFormula + "</f></worksheet>");
    const std::string pivot(asText(*package.part("xl/pivotCache/pivotCacheDefinition1.xml")));
    EXPECT_NE(pivot.find("sheet=\"" + c.newName + "\""), std::string::npos) << pivot;
  }
}

TEST(SpreadsheetSheetNames, SheetsWithoutAChosenValueKeepTheirNames) {
  const Spreadsheet::ValueScrub values(std::vector<Spreadsheet::ScrubValue>{{u"Anna Rossi", u"[NAME]"}});
  OfficePackage package = packageOf({{"xl/workbook.xml", workbookWith({"Summary", "Data"})}});
  const OfficePackage before = package;
  EXPECT_TRUE(Spreadsheet::renameSheetsHolding(package, "xl/workbook.xml", values, {}).empty());
  EXPECT_EQ(package.parts, before.parts);
}

}  // namespace
}  // namespace velquin
