// SPDX-License-Identifier: GPL-3.0-or-later
// Values a workbook shows outside its cells' cached values (headers, footers, formula
// literals) are read and replaced, and parts the proof cannot see into leave the copy
// instead of failing it. Where LibreOffice is installed, every copy is also opened by
// it (converted to CSV and PDF) to show it stays valid.
#include "library/redaction/SpreadsheetRedaction.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/office/OfficePackage.h"
#include "library/office/SpreadsheetReading.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/LibreOfficeRecalculation.h"

namespace velquin {
namespace {

using namespace testing_support;

// These three values are searched in every workbook of this file, each with the category that
// gives its placeholder.
const std::u16string kIban = u"IT60 X054 2811 1010 0000 0123 456";
const std::u16string kEmail = u"anna.rossi@example.org";
const std::u16string kName = u"Anna Rossi";

const std::vector<ValueToFind> kValues = {
    {kIban, DetectionCategory::iban}, {kEmail, DetectionCategory::email}, {kName, DetectionCategory::personName}};

// A part missing from the copy reads as "<missing>", which makes the substring checks fail.
std::string partText(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

// The copy converted by LibreOffice to `format` ("csv" or "pdf", as text), or
// nothing when the conversion failed. LibreOffice recalculates every formula of the
// workbook when loading it.
std::optional<std::string> convertedByLibreOffice(const ScratchFolder& folder, const std::filesystem::path& copy,
                                                  const std::string& format) {
  // Each format gets its own output folder, while the LibreOffice profile folder is shared between
  // calls.
  const auto out = folder.path("converted-" + format);
  if (!convertRecalculated(folder.path("profile"), format, out, {copy})) return std::nullopt;
  // LibreOffice names the output after the input's file name, so copy.xlsx becomes copy.csv or
  // copy.pdf.
  auto converted = out / copy.filename().replace_extension(format);
  if (!std::filesystem::exists(converted)) return std::nullopt;
  if (format != "pdf") return readAll(converted);
  const auto text = folder.path("converted.txt");
  // The PDF is turned into plain text with pdftotext, keeping its layout; a non-zero exit status
  // counts as a failed conversion.
  if (std::system(("pdftotext -layout " + converted.string() + " " + text.string()).c_str()) != 0) return std::nullopt;
  return readAll(text);
}

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// Member order matters: `folder` is declared first, so it exists when `output` is initialised from
// it. The constructor analyses the original, redacts every finding and loads the copy, so any
// exception from redact escapes the constructor and fails the test.
struct Copy {
  ScratchFolder folder;
  AnalyzedDocument document;
  std::filesystem::path output = folder.path("copy.xlsx");
  Spreadsheet::WorkbookCopy result;
  OfficePackage package;

  explicit Copy(const NamedParts& parts) {
    document = analyzedWorkbook(folder.zip("original.xlsx", parts), kValues);
    result = Spreadsheet::redact(document, document.allFindings(), output);
    package = OfficePackage::load(output);
  }

  // Reads the copy back the way the analysis reads a workbook, so placeholders show where values
  // stood; only the first page is taken.
  QString text() const { return Spreadsheet::read(output).at(0).text; }
};

// Every header and footer mixes a value with formatting and field codes (&L, &C, &R, &P, &D, &12,
// a font code and && for a literal ampersand). Only the text between the codes may change.
TEST(SpreadsheetVisibleValues, HeadersAndFootersAreFoundAndReplacedAroundTheirCodes) {
  const std::string headerFooter =
      "<headerFooter differentOddEven=\"1\" differentFirst=\"1\">"
      "<oddHeader>&amp;L&amp;\"Arial,Bold\"anna.rossi@example.org&amp;RPage &amp;P</oddHeader>"
      "<oddFooter>&amp;CPay to IT60 X054 2811 1010 0000 0123 456 &amp;D</oddFooter>"
      "<evenHeader>&amp;LAnna Rossi &amp;&amp; Co&amp;R&amp;P</evenHeader>"
      "<evenFooter>&amp;C&amp;12anna.rossi@example.org</evenFooter>"
      "<firstHeader>&amp;CAnna Rossi</firstHeader>"
      "<firstFooter>&amp;LIT60 X054 2811 1010 0000 0123 456&amp;R&amp;D</firstFooter></headerFooter>";
  auto parts = workbookParts({{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", headerFooter}});
  Copy copy(parts);
  const auto found = copy.document.allFindings();
  // Six header and footer elements, each holding exactly one value.
  EXPECT_EQ(found.size(), 6u) << "each header and footer gives its finding";

  // Codes are dropped from the read text, sections are joined by a tab, && reads as &, and the
  // text ends with the sheet's name.
  EXPECT_EQ(copy.text(), "1\n[EMAIL]\tPage \nPay to [IBAN] \n[NAME] & Co\n[EMAIL]\n[NAME]\n[IBAN]\nS");
  const std::string sheet = partText(copy.package, "xl/worksheets/sheet1.xml");
  // Each element keeps every code where it stood, with only the value replaced.
  for (const char* kept :
       {"<oddHeader>&amp;L&amp;\"Arial,Bold\"[EMAIL]&amp;RPage &amp;P</oddHeader>",
        "<oddFooter>&amp;CPay to [IBAN] &amp;D</oddFooter>", "<evenHeader>&amp;L[NAME] &amp;&amp; Co&amp;R&amp;P</evenHeader>",
        "<evenFooter>&amp;C&amp;12[EMAIL]</evenFooter>", "<firstHeader>&amp;C[NAME]</firstHeader>",
        "<firstFooter>&amp;L[IBAN]&amp;R&amp;D</firstFooter>"}) {
    EXPECT_NE(sheet.find(kept), std::string::npos) << kept << " in " << sheet;
  }

  // The PDF check also needs pdftotext, so the test skips when either tool is missing.
  if (!hasTool("soffice") || !hasTool("pdftotext")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto csv = convertedByLibreOffice(copy.folder, copy.output, "csv");
  ASSERT_TRUE(csv) << "LibreOffice opens the copy";
  EXPECT_NE(csv->find('1'), std::string::npos);
  const auto pdf = convertedByLibreOffice(copy.folder, copy.output, "pdf");
  ASSERT_TRUE(pdf);
  // With differentFirst set, page one prints the first header, which holds the name.
  EXPECT_NE(pdf->find("[NAME]"), std::string::npos) << "the first page shows its own header: " << *pdf;
  for (const auto& value : {kIban, kEmail, kName}) EXPECT_EQ(pdf->find(utf8(value)), std::string::npos) << *pdf;
}

// Formula cells without a cached value read as their literals; with one, as the cached
// value, which is replaced together with the literals holding the chosen value, so
// the formula stays; a value split over joined literals leaves its placeholder in
// the first. A value built from a reference takes the formula out of the cell. Row
// 12's stale cached value is read before its literals, and LibreOffice shows it
// recalculated.
TEST(SpreadsheetVisibleValues, FormulaLiteralsAreFoundAndReplacedInsideValidFormulas) {
  // Rows 1 to 3 have no cached value and read as their literals. Rows 4 to 7 and 9 to 10 cache a
  // value holding the chosen text. Row 8 builds its value from A11's text and a literal, and row
  // 12's cached value is stale.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><f>\"Pay to IT60 X054 2811 1010 0000 0123 456\"</f></c></row>"
      "<row r=\"2\"><c r=\"A2\"><f>CONCATENATE(\"Dear \",\"Anna Rossi\",\"!\")</f></c></row>"
      "<row r=\"3\"><c r=\"A3\"><f>\"\"\"Anna Rossi\"\" said \"&amp;LEN(\"x\")</f></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>\"Pay to IT60 X054 2811 1010 0000 0123 456\"</f>"
      "<v>Pay to IT60 X054 2811 1010 0000 0123 456</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" t=\"s\"><f>\"Mail \"&amp;\"anna.rossi@example.org\"</f><v>0</v></c></row>"
      "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><f>CONCATENATE(\"Dear \",\"Anna Rossi\",\"!\")</f>"
      "<is><t>Dear Anna Rossi!</t></is></c></row>"
      "<row r=\"7\"><c r=\"A7\" t=\"str\"><f>\"\"\"Anna Rossi\"\" said \"&amp;LEN(\"x\")</f>"
      "<v>\"Anna Rossi\" said 1</v></c></row>"
      "<row r=\"8\"><c r=\"A8\" t=\"str\"><f>A11&amp;\"@example.org\"</f><v>anna.rossi@example.org</v></c></row>"
      "<row r=\"9\"><c r=\"A9\" t=\"str\"><f>\"IT60 X054 2811\"&amp;\" 1010 0000 0123 456\"</f>"
      "<v>IT60 X054 2811 1010 0000 0123 456</v></c></row>"
      "<row r=\"10\"><c r=\"A10\" t=\"str\"><f>\"anna.rossi@example.org / anna.rossi@\"&amp;\"example.org\"</f>"
      "<v>anna.rossi@example.org / anna.rossi@example.org</v></c></row>"
      "<row r=\"11\"><c r=\"A11\" t=\"inlineStr\"><is><t>anna.rossi</t></is></c></row>"
      "<row r=\"12\"><c r=\"A12\" t=\"str\"><f>\"re\"&amp;\"calculated\"</f><v>stale</v></c></row>";
  // The second argument is the shared strings table; A5's cached value 0 refers to its first
  // entry.
  auto parts = workbookParts({{"S", rows}}, std::vector<std::string>{"Mail anna.rossi@example.org"});
  Copy copy(parts);
  // Rows 1 to 9 give one finding each, and row 10 gives two, so there are 11; A11's "anna.rossi"
  // and row 12 give none.
  EXPECT_EQ(copy.document.allFindings().size(), 11u) << copy.document.pages[0].text.toStdString();

  EXPECT_EQ(copy.text(),
            "Pay to [IBAN]\nDear [NAME]!\n\"[NAME]\" said  x\nPay to [IBAN]\nMail [EMAIL]\nDear [NAME]!\n"
            "\"[NAME]\" said 1\n[EMAIL]\n[IBAN]\n[EMAIL] / [EMAIL]\nanna.rossi\nstale recalculated\nS");
  const std::string sheet = partText(copy.package, "xl/worksheets/sheet1.xml");
  // Shared-string and inline cached values come back as t="str" with a rewritten <v>. A8 loses its
  // formula and keeps only a placeholder string. A9 and A10 keep the placeholder in the first
  // joined literal and an empty second literal.
  for (const char* cell : {
           "<c r=\"A1\"><f>\"Pay to [IBAN]\"</f></c>",
           "<c r=\"A2\"><f>CONCATENATE(\"Dear \",\"[NAME]\",\"!\")</f></c>",
           "<c r=\"A3\"><f>\"\"\"[NAME]\"\" said \"&amp;LEN(\"x\")</f></c>",
           "<c r=\"A4\" t=\"str\"><f>\"Pay to [IBAN]\"</f><v>Pay to [IBAN]</v></c>",
           "<c r=\"A5\" t=\"str\"><f>\"Mail \"&amp;\"[EMAIL]\"</f><v>Mail [EMAIL]</v></c>",
           "<c r=\"A6\" t=\"str\"><f>CONCATENATE(\"Dear \",\"[NAME]\",\"!\")</f><v>Dear [NAME]!</v></c>",
           "<c r=\"A7\" t=\"str\"><f>\"\"\"[NAME]\"\" said \"&amp;LEN(\"x\")</f><v>\"[NAME]\" said 1</v></c>",
           "<c r=\"A8\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[EMAIL]</t></is></c>",
           "<c r=\"A9\" t=\"str\"><f>\"[IBAN]\"&amp;\"\"</f><v>[IBAN]</v></c>",
           "<c r=\"A10\" t=\"str\"><f>\"[EMAIL] / [EMAIL]\"&amp;\"\"</f><v>[EMAIL] / [EMAIL]</v></c>"}) {
    EXPECT_NE(sheet.find(cell), std::string::npos) << cell << " in " << sheet;
  }

  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto csv = convertedByLibreOffice(copy.folder, copy.output, "csv");
  ASSERT_TRUE(csv) << "LibreOffice opens the copy";
  // The CSV doubles the quotes in rows 3 and 7 and shows LEN("x") recalculated to 1, while row 12
  // shows only its recalculated value.
  EXPECT_EQ(*csv,
            "Pay to [IBAN]\nDear [NAME]!\n\"\"\"[NAME]\"\" said 1\"\nPay to [IBAN]\nMail [EMAIL]\nDear [NAME]!\n"
            "\"\"\"[NAME]\"\" said 1\"\n[EMAIL]\n[IBAN]\n[EMAIL] / [EMAIL]\nanna.rossi\nrecalculated\n")
      << "LibreOffice recalculates every formula without an error";
}

// A form workbook: one ActiveX control in the sheet, its parts and relationships,
// custom binary data of zeros, and a compound file left in the package.
NamedParts formWorkbook(std::size_t customZeros) {
  // The control element appears under both the Choice and the Fallback of the AlternateContent,
  // and both refer to the same relationship rIdCtl.
  auto parts = workbookParts(
      {{"S", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Anna Rossi</t></is></c></row>",
        "<controls><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rIdCtl\" name=\"CheckBox1\"/></mc:Choice>"
        "<mc:Fallback><control shapeId=\"1025\" r:id=\"rIdCtl\" name=\"CheckBox1\"/></mc:Fallback>"
        "</mc:AlternateContent></controls>"}});
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   relationshipsXml({{"rIdCtl", kRelTypes + "control", "../activeX/activeX1.xml"}})});
  parts.push_back({"xl/activeX/activeX1.xml",
                   kXmlDecl + "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\" xmlns:r=\"" +
                       kRelNs + "\" ax:classid=\"{8BD21D40-EC42-11CE-9E0D-00AA006002F3}\" r:id=\"rId1\"/>"});
  parts.push_back({"xl/activeX/_rels/activeX1.xml.rels",
                   relationshipsXml({{"rId1", "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary",
                                      "activeX1.bin"}})});
  // The control's binary is 512 bytes: an 8-byte header followed by 504 zero bytes.
  parts.push_back({"xl/activeX/activeX1.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')});
  // Three custom items of `customZeros` zero bytes each; no relationship or content type names
  // them.
  for (int i = 1; i <= 3; ++i) {
    parts.push_back({"customXml/item" + std::to_string(i) + ".bin", std::string(customZeros, '\0')});
  }
  // A 64-byte part under xl/embeddings that no relationship refers to.
  parts.push_back({"xl/embeddings/leftover.bin", "PK\x03\x04" + std::string(60, '\0')});
  return parts;
}

TEST(SpreadsheetVisibleValues, PartsThatCannotBeProvenCleanLeaveTheCopyAndAreNamed) {
  // 8 << 20 is 8,388,608 zero bytes per item, about 24 MiB across the three.
  Copy copy(formWorkbook(std::size_t{8} << 20));
  // The notes come in this order, one per kind of part removed.
  EXPECT_EQ(copy.result.removed,
            (std::vector<std::string>{"ActiveX controls removed", "custom data removed", "embedded files removed"}));
  EXPECT_EQ(copy.text(), "[NAME]\nS");
  for (const std::string& name : copy.package.order) {
    EXPECT_FALSE(name.find("activeX") != std::string::npos || name.starts_with("customXml/") ||
                 name.starts_with("xl/embeddings/"))
        << name << " is still in the copy";
  }
  const std::string sheet = partText(copy.package, "xl/worksheets/sheet1.xml");
  // The whole controls element goes with the ActiveX parts, so no r:id is left pointing at a
  // removed part.
  EXPECT_EQ(sheet.find("control"), std::string::npos) << sheet;
  EXPECT_EQ(partText(copy.package, "[Content_Types].xml").find("activeX"), std::string::npos);
  // An empty list from validate means the copy's parts, relationships and content types still
  // agree.
  EXPECT_TRUE(copy.package.validate().empty());
  // 64 << 10 is 65,536 bytes, far below the 24 MiB of zeros, so the custom items cannot have been
  // kept.
  EXPECT_LT(std::filesystem::file_size(copy.output), std::uintmax_t{64} << 10) << "the zeros are gone";

  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto csv = convertedByLibreOffice(copy.folder, copy.output, "csv");
  ASSERT_TRUE(csv) << "LibreOffice opens the copy";
  // Only A1 is shown, holding the placeholder.
  EXPECT_EQ(*csv, "[NAME]\n");
}

}  // namespace
}  // namespace velquin
