// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks built to show what a copy must never keep, or must keep whole: thumbnails,
// embedded objects, parts of other encodings, values that are also words of the
// markup, strings of macro sheets, part names in another case, values stored in
// another normalisation form.
#include <gtest/gtest.h>

#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "library/office/XmlPartText.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

const std::string kIbanUtf8 = "IT60X0542811101000000123456";
const std::u16string kIban = u"IT60X0542811101000000123456";

std::string partText(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string utf16be(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

std::string ibanSheet() {
  return "<row><c t=\"inlineStr\"><is><t>" + kIbanUtf8 + "</t></is></c></row>";
}

struct Outcome {
  ScratchFolder folder;
  std::filesystem::path output = folder.path("copy.xlsx");
  std::optional<OfficePackage> copy;
  std::optional<AnalysisError::Case> error;
};

std::unique_ptr<Outcome> redactAll(const NamedParts& parts, const std::vector<ValueToFind>& values) {
  auto outcome = std::make_unique<Outcome>();
  auto document = analyzedWorkbook(outcome->folder.zip("original.xlsx", parts), values);
  try {
    Spreadsheet::redact(document, document.allFindings(), outcome->output);
    outcome->copy = OfficePackage::load(outcome->output);
  } catch (const AnalysisError& error) {
    outcome->error = error.errorCase();
  }
  return outcome;
}

TEST(SpreadsheetRedactionFaults, ThumbnailLeavesWithItsRelationshipAndOverride) {
  auto parts = workbookParts({{"S", ibanSheet()}});
  *findPart(parts, "_rels/.rels") = relationshipsXml(
      {{"rId1", kRelTypes + "officeDocument", "xl/workbook.xml"},
       {"rId4", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail", "docProps/thumbnail.jpeg"}});
  std::string& types = *findPart(parts, "[Content_Types].xml");
  types.insert(types.find("</Types>"), "<Override PartName=\"/docProps/thumbnail.jpeg\" ContentType=\"image/jpeg\"/>");
  parts.push_back({"docProps/thumbnail.jpeg", "\xFF\xD8\xFF\xE0 a picture of the first sheet"});
  auto outcome = redactAll(parts, {{kIban, DetectionCategory::iban}});
  ASSERT_TRUE(outcome->copy);
  EXPECT_EQ(outcome->copy->part("docProps/thumbnail.jpeg"), nullptr);
  EXPECT_EQ(partText(*outcome->copy, "_rels/.rels").find("thumbnail"), std::string::npos);
  EXPECT_EQ(partText(*outcome->copy, "[Content_Types].xml").find("thumbnail"), std::string::npos);
  EXPECT_TRUE(outcome->copy->validate().empty());
}

TEST(SpreadsheetRedactionFaults, EmbeddedDocumentLeavesWithEverythingThatNamesIt) {
  ScratchFolder scratch;
  const auto docx = scratch.zip("embedded.docx", {{"word/document.xml", "<document><t>" + kIbanUtf8 + "</t></document>"}});
  const std::string ole =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"x14\"><oleObject progId=\"Word.Document.12\" shapeId=\"1025\" r:id=\"rId2\">"
      "<objectPr r:id=\"rId3\"/></oleObject></mc:Choice>"
      "<mc:Fallback><oleObject progId=\"Word.Document.12\" shapeId=\"1025\" r:id=\"rId2\"/></mc:Fallback>"
      "</mc:AlternateContent>";
  auto parts = workbookParts({{"S", ibanSheet(), "<oleObjects>" + ole + "</oleObjects>"}});
  std::string& types = *findPart(parts, "[Content_Types].xml");
  types.insert(types.find("</Types>"),
               "<Override PartName=\"/xl/embeddings/Microsoft_Word_Document.docx\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document\"/>");
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   relationshipsXml({{"rId2", kRelTypes + "package", "../embeddings/Microsoft_Word_Document.docx"},
                                     {"rId3", kRelTypes + "image", "../media/image1.emf"}})});
  parts.push_back({"xl/embeddings/Microsoft_Word_Document.docx", readFile(docx)});
  parts.push_back({"xl/media/image1.emf", "preview"});
  auto outcome = redactAll(parts, {{kIban, DetectionCategory::iban}});
  ASSERT_TRUE(outcome->copy) << static_cast<int>(*outcome->error);
  const OfficePackage& copy = *outcome->copy;
  EXPECT_EQ(copy.part("xl/embeddings/Microsoft_Word_Document.docx"), nullptr);
  EXPECT_EQ(partText(copy, "xl/worksheets/_rels/sheet1.xml.rels").find("rId2"), std::string::npos);
  EXPECT_EQ(partText(copy, "[Content_Types].xml").find("Microsoft_Word_Document"), std::string::npos);
  const std::string sheet = partText(copy, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet.find("oleObject"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("AlternateContent"), std::string::npos) << sheet;
  EXPECT_TRUE(copy.validate().empty());
}

TEST(SpreadsheetRedactionFaults, PartsInOtherEncodingsLeaveWithANote) {
  auto parts = workbookParts({{"S", ibanSheet()}});
  const std::string utf16Item = "\xFF\xFE" + utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><root><v>" + kIban + u"</v></root>");
  const std::string utf16BigItem = "\xFE\xFF" + utf16be(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><root a=\"" + kIban + u"\"/>");
  const std::string latin1Item =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root><v>caff\xE8</v><v>" + kIbanUtf8 + "</v></root>";
  parts.push_back({"customXml/item1.xml", utf16Item});
  parts.push_back({"xl/extra/item2.xml", utf16BigItem});
  parts.push_back({"xl/extra/item3.xml", latin1Item});
  auto outcome = redactAll(parts, {{kIban, DetectionCategory::iban}});
  ASSERT_TRUE(outcome->copy);
  const OfficePackage& copy = *outcome->copy;
  for (const char* name : {"customXml/item1.xml", "xl/extra/item2.xml", "xl/extra/item3.xml"}) {
    EXPECT_EQ(copy.part(name), nullptr) << name;
  }
  EXPECT_TRUE(copy.validate().empty());
  EXPECT_EQ(partsHoldingValues(outcome->output, {kIban}), std::vector<std::string>{});
}

TEST(SpreadsheetRedactionFaults, ValueThatIsAlsoAWordOfTheMarkupLeavesTheMarkupWhole) {
  auto parts = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>main</t></is></c></row>"}});
  auto outcome = redactAll(parts, {{u"main"}});
  ASSERT_TRUE(outcome->copy);
  EXPECT_TRUE(outcome->copy->validate().empty());
  EXPECT_NE(partText(*outcome->copy, "xl/worksheets/sheet1.xml").find(kMainNs), std::string::npos);
  EXPECT_EQ(Spreadsheet::read(outcome->output).at(0).text.indexOf(u"main"), -1);
}

TEST(SpreadsheetRedactionFaults, MacroSheetLabelsKeepTheirSharedStrings) {
  auto parts = workbookParts({{"S", "<row><c t=\"s\"><v>0</v></c></row>"}},
                             std::vector<std::string>{"sheet text", "Macro label", "dialog label", "unused"});
  std::string& workbook = *findPart(parts, "xl/workbook.xml");
  workbook.insert(workbook.find("</sheets>"),
                  "<sheet name=\"Macro1\" sheetId=\"2\" r:id=\"rIdMacro\"/><sheet name=\"Dialog1\" sheetId=\"3\" r:id=\"rIdDialog\"/>");
  *findPart(parts, "xl/_rels/workbook.xml.rels") = relationshipsXml(
      {{"rId1", kRelTypes + "worksheet", "worksheets/sheet1.xml"},
       {"rIdMacro", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", "macrosheets/sheet1.xml"},
       {"rIdDialog", kRelTypes + "dialogsheet", "dialogsheets/sheet1.xml"},
       {"rIdStrings", kRelTypes + "sharedStrings", "sharedStrings.xml"}});
  parts.push_back({"xl/macrosheets/sheet1.xml",
                   kXmlDecl + "<xm:macrosheet xmlns=\"" + kMainNs + "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                   "<sheetData><row><c t=\"s\"><v>1</v></c></row></sheetData></xm:macrosheet>"});
  parts.push_back({"xl/dialogsheets/sheet1.xml",
                   kXmlDecl + "<dialogsheet xmlns=\"" + kMainNs + "\"><sheetData><row><c t=\"s\"><v> 2</v></c></row></sheetData></dialogsheet>"});
  auto outcome = redactAll(parts, {});
  ASSERT_TRUE(outcome->copy);
  const std::string shared = partText(*outcome->copy, "xl/sharedStrings.xml");
  EXPECT_NE(shared.find("Macro label"), std::string::npos);
  EXPECT_NE(shared.find("dialog label"), std::string::npos);
  EXPECT_EQ(shared.find("unused"), std::string::npos);
}

TEST(SpreadsheetRedactionFaults, PartNamesInAnotherCaseStillMakeAConsistentCopy) {
  auto parts = workbookParts({{"S", ibanSheet()}});
  *findPart(parts, "_rels/.rels") = relationshipsXml({{"rId1", kRelTypes + "officeDocument", "xl/Workbook.xml"}});
  auto outcome = redactAll(parts, {{kIban, DetectionCategory::iban}});
  ASSERT_TRUE(outcome->copy);
  EXPECT_TRUE(outcome->copy->part("xl/workbook.xml") != nullptr);
  EXPECT_EQ(Spreadsheet::read(outcome->output).at(0).text, "[IBAN]\nS");
}

TEST(SpreadsheetRedactionFaults, DecomposedValueAlsoFoundComposedAndEscaped) {
  const std::string decomposed = "Nicolo\xCC\x80 Bianchi";  // o + U+0300
  const std::string composed = "Nicol\xC3\xB2 Bianchi";     // U+00F2
  auto parts = workbookParts({{"S", "<row><c t=\"inlineStr\"><is><t>" + decomposed + "</t></is></c></row>"}});
  parts.push_back({"xl/pivotCache/pivotCacheRecords1.xml",
                   kXmlDecl + "<pivotCacheRecords xmlns=\"" + kMainNs + "\"><r><s v=\"" + composed + "\"/><s v=\"" +
                       decomposed + "\"/></r></pivotCacheRecords>"});
  auto outcome = redactAll(parts, {{QString::fromStdString(decomposed).toStdU16String(), DetectionCategory::personName}});
  ASSERT_TRUE(outcome->copy);
  EXPECT_NE(partText(*outcome->copy, "xl/pivotCache/pivotCacheRecords1.xml").find("<r><s v=\"[NAME]\"/><s v=\"[NAME]\"/></r>"),
            std::string::npos);
}

}  // namespace
}  // namespace velquin
