// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetRedaction.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/redaction/FileError.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

const std::u16string kIban = u"IT60X0542811101000000123456";

std::string partText(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

// Writes the parts, analyses them with the values, redacts with the findings that
// `choose` keeps (all by default) and loads the copy.
struct Redaction {
  ScratchFolder folder;
  AnalyzedDocument document;
  std::filesystem::path output = folder.path("copy.xlsx");
  std::int64_t pictures = -1;
  std::vector<std::string> removed;

  Redaction(const NamedParts& parts, const std::vector<ValueToFind>& values,
            const std::function<bool(const Finding&)>& choose = {}) {
    document = analyzedWorkbook(folder.zip("original.xlsx", parts), values);
    std::vector<Finding> chosen;
    for (const Finding& finding : document.allFindings()) {
      if (!choose || choose(finding)) chosen.push_back(finding);
    }
    findings = chosen;
  }

  std::vector<Finding> findings;

  OfficePackage run() {
    Spreadsheet::WorkbookCopy copy = Spreadsheet::redact(document, findings, output);
    pictures = copy.pictures;
    removed = copy.removed;
    return OfficePackage::load(output);
  }

  AnalysisError::Case failure() {
    try {
      Spreadsheet::redact(document, findings, output);
    } catch (const AnalysisError& error) {
      EXPECT_FALSE(std::filesystem::exists(output)) << "a failed redaction leaves no copy";
      return error.errorCase();
    }
    ADD_FAILURE() << "the redaction succeeded";
    return AnalysisError::Case::unsupportedType;
  }
};

TEST(SpreadsheetRedaction, ReplaceSpans) {
  const QString text = QStringLiteral("0123456789");
  struct Case {
    std::vector<Redactor::Span> spans;
    const char* result;
  } cases[] = {
      {{{{2, 5}, "[IBAN]"}, {{4, 7}, "[CARD]"}}, "01[IBAN]789"},
      {{{{4, 7}, "[CARD]"}, {{2, 5}, "[IBAN]"}}, "01[IBAN]789"},
      {{{{2, 4}, "[A]"}, {{4, 6}, "[B]"}}, "01[A][B]6789"},
      {{{{0, 10}, "[X]"}, {{3, 4}, "[Y]"}}, "[X]"},
      {{{{2, 4}, "[A]"}, {{2, 8}, "[B]"}}, "01[A]89"},
      {{}, "0123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(Spreadsheet::replaceSpans(c.spans, text), c.result) << c.result;
}

TEST(SpreadsheetRedaction, CellsBecomeInlineStringsWithPlaceholders) {
  auto parts = workbookParts(
      {{"S", "<row r=\"1\"><c r=\"A1\" s=\"3\"><f>B1*1</f><v>3912345678</v></c>"
             "<c r=\"B1\" t=\"s\"><v>0</v></c>"
             "<c r=\"C1\" t=\"s\"><v>1</v><extLst><ext uri=\"x\"/></extLst></c>"
             "<c r=\"D1\" t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\"><v>3</v></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>42</v></c></row>"}},
      std::vector<std::string>{"Conto IT60X0542811101000000123456", "shared by both", "only touched", "untouched"});
  Redaction redaction(parts, {{u"3912345678", DetectionCategory::phone},
                              {kIban, DetectionCategory::iban},
                              {u"shared by both"},
                              {u"only touched"}},
                      [](const Finding& f) { return !(f.value() == u"shared by both" && f.detection.utf16Range.lowerBound > 60); });
  const OfficePackage copy = redaction.run();
  auto sheets = Spreadsheet::read(redaction.output);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].text, "[PHONE]\tConto [IBAN]\t[REDACTED]\t[REDACTED]\tuntouched\nshared by both\t42\nS");

  auto sheet = XmlDocument::parse(partText(copy, "xl/worksheets/sheet1.xml"), XmlParseMode::keepWhitespace);
  ASSERT_TRUE(sheet);
  const auto cells = xml::childElements(xml::firstChildElement(xml::firstChildElement(sheet->root(), "sheetData"), "row"), "c");
  EXPECT_EQ(xml::attribute(cells[0], "s"), "3") << "the style stays";
  EXPECT_EQ(xml::attribute(cells[0], "t"), "inlineStr");
  EXPECT_EQ(xml::firstChildElement(cells[0], "f"), nullptr);
  EXPECT_EQ(xml::firstChildElement(cells[0], "v"), nullptr);
  const auto children = xml::childElements(cells[2]);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(xml::localName(children[0]), "is") << "placed before extLst";
  EXPECT_EQ(xml::attribute(xml::firstChildElement(children[0], "t"), "xml:space"), "preserve");

  const std::string shared = partText(copy, "xl/sharedStrings.xml");
  EXPECT_NE(shared.find("shared by both"), std::string::npos) << "still used by an untouched cell";
  EXPECT_EQ(shared.find("only touched"), std::string::npos);
  EXPECT_EQ(shared.find("IT60X"), std::string::npos);
  EXPECT_NE(shared.find("untouched"), std::string::npos);
  auto sst = XmlDocument::parse(shared, XmlParseMode::keepWhitespace);
  EXPECT_EQ(xml::childElements(sst->root(), "si").size(), 4u);
}

TEST(SpreadsheetRedaction, SharedFormulaOfATouchedMasterIsDroppedFromItsOtherCells) {
  auto parts = workbookParts(
      {{"S", "<row><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f><v>3912345678</v></c></row>"
             "<row><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>8</v></c></row>"
             "<row><c r=\"A3\"><f t=\"shared\" si=\"1\"/><v>9</v></c></row>"}});
  Redaction redaction(parts, {{u"3912345678", DetectionCategory::phone}});
  const OfficePackage copy = redaction.run();
  const std::string sheet = partText(copy, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"A2\"><v>8</v></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"A3\"><f t=\"shared\" si=\"1\"/><v>9</v></c>"), std::string::npos) << sheet;
  EXPECT_EQ(Spreadsheet::read(redaction.output)[0].text, "[PHONE]\n8\n9\nS");
}

TEST(SpreadsheetRedaction, ScrubbedFromOtherPartsOnlyWhenChosenEverywhereAndLongEnough) {
  auto parts = workbookParts(
      {{"S", "<row><c t=\"inlineStr\"><is><t>Rossi &amp; Co</t></is></c><c t=\"inlineStr\"><is><t>ABC</t></is></c>"
             "<c t=\"inlineStr\"><is><t>Kept Value</t></is></c><c t=\"inlineStr\"><is><t>Kept Value</t></is></c></row>"}});
  // A part of no known kind is no text of the review: only the scrub reaches it.
  parts.push_back({"xl/unknown/records1.xml",
                   kXmlDecl + "<records xmlns=\"urn:example:records\"><s v=\"Rossi &amp; Co\"/><s v=\"ABC\"/>"
                   "<s v=\"Kept Value\"/><n v=\"Only Elsewhere\"/></records>"});
  Redaction redaction(parts, {{u"Rossi & Co"}, {u"ABC"}, {u"Kept Value"}, {u"Only Elsewhere"}},
                      [](const Finding& f) { return f.detection.utf16Range.lowerBound != 15; });
  // A chosen finding whose value is not on any page (an empty range) is still
  // scrubbed from the other parts.
  Finding elsewhere = redaction.findings.front();
  elsewhere.id = 99;
  elsewhere.detection = {DetectionCategory::personName, {0, 0}, u"Only Elsewhere"};
  redaction.findings.push_back(elsewhere);
  const OfficePackage copy = redaction.run();
  const std::string cache = partText(copy, "xl/unknown/records1.xml");
  EXPECT_NE(cache.find("<s v=\"[REDACTED]\"/><s v=\"ABC\"/><s v=\"Kept Value\"/><n v=\"[NAME]\"/>"), std::string::npos)
      << cache;
  EXPECT_EQ(Spreadsheet::read(redaction.output)[0].text, "[REDACTED]\t[REDACTED]\tKept Value\t[REDACTED]\nS");
}

// A workbook that no longer matches its analysis is a file that could not be read
// again; a copy that cannot be made as it must be is refused, saying so and why.
TEST(SpreadsheetRedaction, Failures) {
  struct Case {
    const char* name;
    std::function<void(NamedParts&)> change;  // applied after the analysis
    bool refused = false;
  };
  const Case cases[] = {
      {"sheet changed after the analysis", [](NamedParts& p) {
         *findPart(p, "xl/worksheets/sheet1.xml") = worksheetXml("<row><c><v>other</v></c></row>");
       }},
      {"sheet no longer well-formed", [](NamedParts& p) { *findPart(p, "xl/worksheets/sheet1.xml") = "<worksheet>"; }},
      {"a sheet more than pages", [](NamedParts& p) {
         auto two = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>IT60X0542811101000000123456</t></is></c></row>"},
                                   {"T", ""}});
         p = two;
       }},
      {"a dangling relationship", [](NamedParts& p) {
         *findPart(p, "xl/_rels/workbook.xml.rels") = relationshipsXml(
             {{"rId1", kRelTypes + "worksheet", "worksheets/sheet1.xml"}, {"rId2", kRelTypes + "styles", "missing.xml"}});
       },
       true},
      {"value in a comment before a needed part's root", [](NamedParts& p) {
         const std::string sheet =
             worksheetXml("<row><c t=\"inlineStr\"><is><t>IT60X0542811101000000123456</t></is></c></row>");
         *findPart(p, "xl/worksheets/sheet1.xml") =
             kXmlDecl + "<!-- IT60X0542811101000000123456 -->" + sheet.substr(kXmlDecl.size());
       },
       true},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    auto parts = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>IT60X0542811101000000123456</t></is></c></row>"}});
    auto document = analyzedWorkbook(folder.zip("original.xlsx", parts), {{kIban, DetectionCategory::iban}});
    c.change(parts);
    folder.zip("original.xlsx", parts);
    const auto output = folder.path("copy.xlsx");
    try {
      Spreadsheet::redact(document, document.allFindings(), output);
      ADD_FAILURE() << c.name << ": the redaction succeeded";
    } catch (const AnalysisError& error) {
      EXPECT_FALSE(c.refused) << c.name << ": " << error.what();
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable) << c.name;
      EXPECT_NE(error.errorDescription(), AnalysisError::message(error.errorCase())) << c.name << ": a reason is given";
    } catch (const FileError& error) {
      EXPECT_TRUE(c.refused) << c.name << ": " << error.what();
      const std::string said = error.what();
      const std::string opening = "Couldn't make the copy of \"" + document.url.string() + "\": ";
      EXPECT_TRUE(said.starts_with(opening) && said.size() > opening.size()) << c.name << ": " << said;
      EXPECT_EQ(said.find("Couldn't read"), std::string::npos) << said;
    }
    EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
  }
}

// Parts the copy cannot rewrite through their structure leave with a note naming
// what went, instead of failing the copy.
TEST(SpreadsheetRedaction, PartsThatCannotBeRewrittenLeaveWithANote) {
  struct Case {
    const char* name;
    std::string part;
    std::string bytes;
    std::string note;
  };
  std::string utf16;
  for (char c : std::string("IT60X0542811101000000123456")) utf16 += std::string{c, '\0'};
  const Case cases[] = {
      {"value inside a non-XML part", "xl/printerSettings/printerSettings1.bin",
       std::string("\x01\x02IT60X0542811101000000123456\x00", 31), "printer settings removed"},
      {"value in UTF-16 inside a binary part", "xl/printerSettings/printerSettings1.bin", "\x05\x06" + utf16,
       "printer settings removed"},
      {"value in another binary part", "xl/blob.bin", "\x05\x06" + utf16, "binary parts removed"},
      {"value written with character references", "customXml/item1.xml",
       "<r><v>&#73;T60X0542811101000000123456</v></r>", "custom data removed"},
      {"value in an attribute written with a character reference", "customXml/item1.xml",
       "<r v=\"IT60X054281110100000012345&#x36;\"/>", "custom data removed"},
      {"value in a part of another encoding that is not valid there", "xl/extra.xml",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\xE8 IT60X0542811101000000123456</r>",
       "parts in another encoding removed"},
  };
  for (const auto& c : cases) {
    auto parts = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>IT60X0542811101000000123456</t></is></c></row>"}});
    parts.push_back({c.part, c.bytes});
    Redaction redaction(parts, {{kIban, DetectionCategory::iban}});
    const OfficePackage copy = redaction.run();
    EXPECT_EQ(copy.part(c.part), nullptr) << c.name;
    EXPECT_EQ(redaction.removed, std::vector<std::string>{c.note}) << c.name;
    EXPECT_EQ(partsHoldingValues(redaction.output, {kIban}), std::vector<std::string>{}) << c.name;
  }
}

TEST(SpreadsheetRedaction, WriteFailurePassesThroughAndLeavesNothing) {
  auto parts = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>IT60X0542811101000000123456</t></is></c></row>"}});
  Redaction redaction(parts, {{kIban, DetectionCategory::iban}});
  redaction.output = redaction.folder.path("missing-folder") / "copy.xlsx";
  EXPECT_THROW(redaction.run(), FileError);
  EXPECT_FALSE(std::filesystem::exists(redaction.folder.path("missing-folder")));
}

TEST(SpreadsheetRedaction, NothingChosenStillCleansTheWorkbook) {
  auto parts = workbookParts({{"S", "<row><c t=\"s\"><v>0</v></c></row>",
                               "<legacyDrawing r:id=\"rId1\"/>"}},
                             std::vector<std::string>{"used", "unused by any cell"});
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   relationshipsXml({{"rId1", kRelTypes + "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                                     {"rId2", kRelTypes + "comments", "../comments1.xml"}})});
  parts.push_back({"xl/comments1.xml", kXmlDecl + "<comments xmlns=\"" + kMainNs + "\"><commentList><comment ref=\"A1\"><text><t>Mario Rossi said so</t></text></comment></commentList></comments>"});
  parts.push_back({"xl/drawings/vmlDrawing1.vml", "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape/></xml>"});
  parts.push_back({"xl/calcChain.xml", kXmlDecl + "<calcChain xmlns=\"" + kMainNs + "\"><c r=\"A1\" i=\"1\"/></calcChain>"});
  parts.push_back({"docProps/custom.xml", kXmlDecl + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\"><property name=\"Client\"/></Properties>"});
  parts.push_back({"xl/media/image1.png", "original picture bytes"});
  *findPart(parts, "xl/_rels/workbook.xml.rels") = relationshipsXml(
      {{"rId1", kRelTypes + "worksheet", "worksheets/sheet1.xml"},
       {"rIdStrings", kRelTypes + "sharedStrings", "sharedStrings.xml"},
       {"rIdCalc", kRelTypes + "calcChain", "calcChain.xml"}});
  Redaction redaction(parts, {});
  const OfficePackage copy = redaction.run();
  for (const char* gone : {"xl/comments1.xml", "xl/drawings/vmlDrawing1.vml", "xl/calcChain.xml", "docProps/custom.xml"}) {
    EXPECT_EQ(copy.part(gone), nullptr) << gone;
  }
  EXPECT_EQ(partText(copy, "xl/worksheets/sheet1.xml").find("legacyDrawing"), std::string::npos);
  EXPECT_EQ(partText(copy, "docProps/core.xml").size(), 344u);
  EXPECT_EQ(partText(copy, "docProps/app.xml").size(), 284u);
  EXPECT_EQ(partText(copy, "xl/media/image1.png").substr(1, 3), "PNG");
  EXPECT_EQ(redaction.pictures, 1);
  const std::string shared = partText(copy, "xl/sharedStrings.xml");
  EXPECT_NE(shared.find("used"), std::string::npos);
  EXPECT_EQ(shared.find("unused by any cell"), std::string::npos);
  EXPECT_TRUE(copy.validate().empty());
  EXPECT_EQ(Spreadsheet::read(redaction.output)[0].text, "used\nS");
}

}  // namespace
}  // namespace velquin
