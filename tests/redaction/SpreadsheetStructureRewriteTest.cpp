// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks where a chosen value also stands where only structure may change it:
// inside a longer number, inside a function name, as a defined name or table name
// used by formulas, as a word of the markup, in parts the copy cannot rewrite. Each
// is checked three ways: the analysis shows the value (or the copy's notes name the
// part's removal), no part of the copy holds the value in any spelling, and
// LibreOffice recalculating the copy shows no value and no error the original did
// not show.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "library/redaction/SpreadsheetRedaction.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/LibreOfficeRecalculation.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

// One workbook case: the parts zipped as the original, the values the analysis is asked to find,
// and what the copy must and must not hold afterwards.
struct Row {
  std::string name;
  // Builders edit these parts in place through findPart before returning the row.
  NamedParts parts;
  // The test expects at least one finding equal to each value here, even in rows whose note names
  // a removal.
  std::vector<ValueToFind> values;
  std::string note;                 // the removal note expected; none: the analysis shows the values
  std::vector<std::string> kept;    // texts the copy's sheets, workbook or table part hold
  // What no part of the copy may hold, in any spelling; none: the values.
  std::vector<std::u16string> searched = {};
};

// The text is inserted as it stands, so it must already be valid XML text; inlineCell("A1",
// "TOTAL") gives <c r="A1" t="inlineStr"><is><t>TOTAL</t></is></c>.
std::string inlineCell(const std::string& reference, const std::string& text) {
  return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The override goes just before the closing </Types>, so the content types part must already be in
// `parts`; `name` is given without the leading slash, which is added here.
void addOverride(NamedParts& parts, const std::string& name, const std::string& type) {
  std::string& types = *findPart(parts, "[Content_Types].xml");
  types.insert(types.find("</Types>"), "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/>");
}

// Inserts just before the closing </Relationships> of the workbook's relationships part, which
// must already be in `parts`.
void addWorkbookRelationship(NamedParts& parts, const std::string& id, const std::string& type, const std::string& target) {
  std::string& rels = *findPart(parts, "xl/_rels/workbook.xml.rels");
  rels.insert(rels.find("</Relationships>"),
              "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>");
}

// Each UTF-16 code unit is written low byte first, with no byte order mark; callers that need one
// prepend "\xFF\xFE". For example, "A" (unit 0x0041) gives the bytes 0x41 0x00.
std::string utf16le(const std::string& utf8) {
  std::string bytes;
  for (const char16_t unit : QString::fromStdString(utf8).toStdU16String()) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}


// Adds xl/tables/table1.xml, a table of the first sheet with these attributes and
// children, with the sheet's relationship to it and its content type.
void addTable(NamedParts& parts, const std::string& attributes, const std::string& children) {
  // Creates the first sheet's relationships part with this one relationship, so the sheet must
  // have no other relationships part in `parts`, and its <tablePart> must use r:id="rIdTable".
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   relationshipsXml({{"rIdTable", kRelTypes + "table", "../tables/table1.xml"}})});
  parts.push_back({"xl/tables/table1.xml",
                   kXmlDecl + "<table xmlns=\"" + kMainNs + "\" " + attributes + ">" + children + "</table>"});
  addOverride(parts, "xl/tables/table1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml");
}

// A1 holds the chosen 13-digit number as its whole value; B3 and B2 (B3+1, so 49151123456788 + 1 =
// 49151123456789) hold 14-digit numbers that begin with it. analyzedAlone drops those inner
// matches because a digit follows them, so the longer numbers must stay untouched. The searched
// spellings are only the number as a whole element text or quoted attribute value, because the
// longer numbers contain it as a substring.
Row longerNumber() {
  return {"a number cell holding the chosen number inside a longer one",
          workbookParts({{"S", "<row r=\"1\"><c r=\"A1\"><v>4915112345678</v></c></row>"
                               "<row r=\"2\"><c r=\"B2\"><f>B3+1</f><v>49151123456789</v></c></row>"
                               "<row r=\"3\"><c r=\"B3\"><v>49151123456788</v></c></row>"}}),
          {{u"4915112345678", DetectionCategory::paymentCard}},
          {},
          {"<v>49151123456789</v>", "<v>49151123456788</v>"},
          {u">4915112345678<", u"\"4915112345678\""}};
}

// TOTAL is both A1's text and the tail of SUBTOTAL. The formula must survive unchanged, and only
// TOTAL standing as a whole text or attribute value is searched.
Row functionName() {
  return {"a custom term inside a function name",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "TOTAL") + "<c r=\"B1\"><v>1</v></c></row>"
                               "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                               "<row r=\"3\"><c r=\"B3\"><f>SUBTOTAL(9,B1:B2)</f><v>3</v></c></row>"}}),
          {{u"TOTAL"}},
          {},
          {"<f>SUBTOTAL(9,B1:B2)</f>"},
          {u">TOTAL<", u"\"TOTAL\""}};
}

// Revenue names the table and Clients the defined name; sheet T spells it "clients", so names are
// matched in any case. The copy must rename both everywhere formulas use them (Clients to
// Redacted_1, Revenue to Redacted_2). The cached values check out: A2 + A3 = 10 + 20 = 30, then 30
// + COUNT of two data cells = 32, and 30 * 2 = 60.
Row namesAndTables() {
  Row row{"custom terms naming a defined name and a table used by formulas, in any case",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Amount") + inlineCell("B1", "Revenue") +
                                   inlineCell("C1", "Clients") + "</row>"
                                   "<row r=\"2\"><c r=\"A2\"><v>10</v></c><c r=\"B2\"><f>SUM(Revenue[Amount])</f><v>30</v></c>"
                                   "<c r=\"C2\"><f>SUM(Clients)+COUNT(Revenue[[#Data],[Amount]])</f><v>32</v></c></row>"
                                   "<row r=\"3\"><c r=\"A3\"><v>20</v></c></row>",
                  "<tableParts count=\"1\"><tablePart r:id=\"rIdTable\"/></tableParts>"},
                 {"T", "<row r=\"1\"><c r=\"A1\"><f>SUM(clients)*2</f><v>60</v></c></row>"}}),
          {{u"Revenue"}, {u"Clients"}},
          {},
          {"<f>SUM(Redacted_2[Amount])</f>", "<f>SUM(Redacted_1)+COUNT(Redacted_2[[#Data],[Amount]])</f>",
           "<definedName name=\"Redacted_1\">S!$A$2:$A$3</definedName>", "<f>SUM(Redacted_1)*2</f>"}};
  // The defined name Clients covers the same cells A2:A3 as the table's Amount column.
  std::string& workbook = *findPart(row.parts, "xl/workbook.xml");
  workbook.insert(workbook.find("</workbook>"),
                  "<definedNames><definedName name=\"Clients\">S!$A$2:$A$3</definedName></definedNames>");
  // The table spans A1:A3 with A1 as its header, so its single column must be named Amount,
  // matching A1's text.
  addTable(row.parts, "id=\"1\" name=\"Revenue\" displayName=\"Revenue\" ref=\"A1:A3\" totalsRowShown=\"0\"",
           "<autoFilter ref=\"A1:A3\"/><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Amount\"/></tableColumns>"
           "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
           "showRowStripes=\"1\" showColumnStripes=\"0\"/>");
  return row;
}

// The word stands in the markup of every copy; the cell's text must not.
Row tableColumns() {
  // Both column names become [EMAIL], so the second is made distinct as "[EMAIL] 2". B1's header
  // text must follow it, because a table column's name matches its header cell. In the structured
  // reference, the brackets inside the name are escaped with an apostrophe. D2's cached value is
  // B2 * 10 = 20.
  Row row{"two table columns named by chosen e-mail addresses, one used by a formula",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "anna@example.com") + inlineCell("B1", "bob@example.com") +
                                   "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c>"
                                   "<c r=\"D2\"><f>SUM(Table1[bob@example.com])*10</f><v>20</v></c></row>",
                          "<tableParts count=\"1\"><tablePart r:id=\"rIdTable\"/></tableParts>"}}),
          {{u"anna@example.com", DetectionCategory::email}, {u"bob@example.com", DetectionCategory::email}},
          {},
          {"<tableColumn id=\"1\" name=\"[EMAIL]\"/><tableColumn id=\"2\" name=\"[EMAIL] 2\"/>",
           "<f>SUM(Table1['[EMAIL'] 2])*10</f>",
           "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[EMAIL] 2</t></is></c>"}};
  // The table spans A1:B2, so its two columns are the header cells A1 and B1.
  addTable(row.parts, "id=\"1\" name=\"Table1\" displayName=\"Table1\" ref=\"A1:B2\" totalsRowShown=\"0\"",
           "<autoFilter ref=\"A1:B2\"/><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"anna@example.com\"/>"
           "<tableColumn id=\"2\" name=\"bob@example.com\"/></tableColumns>");
  return row;
}

// The word also occurs in the package's own markup, so a copy that replaced it there would break.
// Only the cell's whole text "Client: word" is searched, and the bare word may stay in the markup.
Row markupWord(const std::string& word) {
  return {"the markup word " + word,
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Client: " + word) + "</row>"}}),
          {{QString::fromStdString(word).toStdU16String()}},
          {},
          {},
          {QString::fromStdString("Client: " + word).toStdU16String()}};
}

// The binary printer settings cannot be searched as XML, so the copy must drop the part and the
// pageSetup's r:id together, name the removal, and keep the rest of pageSetup.
Row printerSettings() {
  Row row{"a value in UTF-16 printer settings named by the page setup",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Anna Rossi") + "</row>",
                          "<pageSetup orientation=\"portrait\" r:id=\"rIdPrinter\"/>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          "printer settings removed",
          {"<pageSetup orientation=\"portrait\"/>"}};
  row.parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                       relationshipsXml({{"rIdPrinter", kRelTypes + "printerSettings", "../printerSettings/printerSettings1.bin"}})});
  // The name in UTF-16LE followed by 64 zero bytes, so only a search in the UTF-16 spelling finds
  // it.
  row.parts.push_back({"xl/printerSettings/printerSettings1.bin", utf16le("Anna Rossi") + std::string(64, '\0')});
  std::string& types = *findPart(row.parts, "[Content_Types].xml");
  // Inserted before the first <Default, so the content types part must already hold one.
  types.insert(types.find("<Default"), "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings\"/>");
  return row;
}

// Adds a custom XML item with its properties part, their relationship and the properties content
// type, linked from the workbook. The copy must drop it and name "custom data removed"; rows()
// uses this once with a small item and once with an 11 MB text node.
Row customXmlItem(const std::string& name, const std::string& item) {
  Row row{name,
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Anna Rossi") + "</row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          "custom data removed",
          {}};
  addWorkbookRelationship(row.parts, "rIdCustom", kRelTypes + "customXml", "../customXml/item1.xml");
  row.parts.push_back({"customXml/item1.xml", item});
  row.parts.push_back({"customXml/_rels/item1.xml.rels",
                       relationshipsXml({{"rId1", kRelTypes + "customXmlProps", "itemProps1.xml"}})});
  row.parts.push_back({"customXml/itemProps1.xml",
                       kXmlDecl + "<ds:datastoreItem ds:itemID=\"{5C4D7B7E-0000-4000-8000-000000000001}\" "
                       "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>"});
  addOverride(row.parts, "customXml/itemProps1.xml",
              "application/vnd.openxmlformats-officedocument.customXmlProperties+xml");
  return row;
}

// The UTF-16 part, led by an FF FE byte order mark, is not referred to by any relationship or
// content type, so dropping it cannot break the workbook, and the removal is named.
Row otherEncoding() {
  Row row{"a value in a UTF-16 XML part of the workbook",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Anna Rossi") + "</row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          "parts in another encoding removed",
          {}};
  row.parts.push_back({"xl/labels.xml", "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><labels><l>Anna Rossi</l></labels>")});
  return row;
}

// A1 uses style 0 and the cell style is named by the value. With no removal note, the UTF-16
// styles must be rewritten rather than dropped, and the copy may not hold the value in them in any
// spelling.
Row stylesInUtf16() {
  Row row{"a value in UTF-16 styles, which the cells need",
          workbookParts({{"S", "<row r=\"1\"><c r=\"A1\" s=\"0\" t=\"inlineStr\"><is><t>Anna Rossi</t></is></c></row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          {},
          {}};
  *findPart(row.parts, "xl/styles.xml") =
      "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><styleSheet xmlns=\"" + kMainNs +
                           "\"><cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs count=\"1\">"
                           "<xf numFmtId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\">"
                           "<cellStyle name=\"Anna Rossi\" xfId=\"0\"/></cellStyles></styleSheet>");
  return row;
}

// 11 << 20 is 11,534,336 characters of 'x' in a single text node; the space before the value lets
// it stand alone.
Row hugeTextNode() {
  Row row{"an 11 MB text node in an XML part the workbook can do without",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Anna Rossi") + "</row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          "parts that could not be rewritten removed",
          {}};
  row.parts.push_back({"xl/notes.xml", kXmlDecl + "<notes><n>" + std::string(11 << 20, 'x') + " Anna Rossi</n></notes>"});
  return row;
}

// The value appears in a defined name's string literal, in the literal of number format 164, which
// cells with s="1" use, in a font name and in an XML comment. All of them must go, and the defined
// name must keep a valid literal holding the placeholder. B1 shows its 5 through that format, so
// the recalculated CSV also checks the format's literal.
Row literalsAndComments() {
  Row row{"a value in a defined name's literal, a number format's literal, a font name and an XML comment",
          workbookParts({{"S", "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Anna Rossi</t></is></c>"
                               "<c r=\"B1\" s=\"1\"><v>5</v></c></row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          {},
          {"<definedName name=\"Label\">\"[NAME]\"</definedName>"}};
  std::string& workbook = *findPart(row.parts, "xl/workbook.xml");
  workbook.insert(workbook.find("</workbook>"),
                  "<definedNames><definedName name=\"Label\">\"Anna Rossi\"</definedName></definedNames>");
  *findPart(row.parts, "xl/styles.xml") =
      kXmlDecl + "<styleSheet xmlns=\"" + kMainNs + "\"><!-- made for Anna Rossi --><numFmts count=\"1\">"
      "<numFmt numFmtId=\"164\" formatCode=\"&quot;Anna Rossi &quot;0\"/></numFmts>"
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Anna Rossi\"/></font></fonts>"
      "<fills count=\"1\"><fill/></fills><borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  return row;
}

// The value sits only in an attribute of a part no relationship or content type names, and the
// copy must drop that part and name the removal.
Row unlistedAttribute() {
  Row row{"a value in an attribute holding no shown text, in a part nothing refers to",
          workbookParts({{"S", "<row r=\"1\">" + inlineCell("A1", "Anna Rossi") + "</row>"}}),
          {{u"Anna Rossi", DetectionCategory::personName}},
          "parts that could not be rewritten removed",
          {}};
  row.parts.push_back({"xl/extra/settings.xml", kXmlDecl + "<settings owner=\"Anna Rossi\"/>"});
  return row;
}

// The position of each row gives the index i used to name original{i}.xlsx, copy{i}.xlsx and their
// CSV files, so both loops of the test must walk this same list: 12 rows followed by 11 markup
// words, 23 in all.
std::vector<Row> rows() {
  std::vector<Row> all = {longerNumber(), functionName(), namesAndTables(), printerSettings(),
                          customXmlItem("a value in a custom XML item", "<root><v>Anna Rossi</v></root>"),
                          customXmlItem("a custom XML item with an 11 MB text node",
                                        "<root><v>" + std::string(11 << 20, 'x') + " Anna Rossi</v></root>"),
                          otherEncoding(), stylesInUtf16(), hugeTextNode(), tableColumns(),
                          literalsAndComments(), unlistedAttribute()};
  // Words that also stand in element names, attribute names, attribute values or part names of a
  // spreadsheet package.
  for (const char* word : {"Target", "Document", "Default", "Types", "Relationship", "sheet", "theme", "styles",
                           "workbook", "Properties", "Application"}) {
    all.push_back(markupWord(word));
  }
  return all;
}

// The analysis document of `path` with the findings of `values` that stand alone:
// no letter or digit joins them on either side.
AnalyzedDocument analyzedAlone(const std::filesystem::path& path, const std::vector<ValueToFind>& values) {
  // The analysis finds every occurrence of the values, including those inside longer words or
  // numbers.
  AnalyzedDocument document = analyzedWorkbook(path, values);
  for (AnalyzedPage& page : document.pages) {
    // Keeps only whole-word findings, so a redaction never cuts into a longer word. For example,
    // 4915112345678 inside 49151123456789 has a digit at its upper bound, so that finding is
    // erased.
    std::erase_if(page.findings, [&](const Finding& finding) {
      const Utf16Range range = finding.detection.utf16Range;
      const auto joins = [&](qsizetype at) {
        // Positions before the first character or past the last count as not joining, so a value
        // at the start or end of the page text is kept.
        return at >= 0 && at < page.text.size() && page.text[at].isLetterOrNumber();
      };
      return joins(range.lowerBound - 1) || joins(range.upperBound);
    });
  }
  return document;
}

// Reopens the archive on each call; a missing part reads as "<missing>", so the kept-text searches
// simply fail on it.
std::string partOf(const std::filesystem::path& copy, const std::string& name) {
  const auto bytes = ZipArchive::open(copy).dataNamed(name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

std::set<std::string> errorsShown(const std::string& csv) {
  // Matches the error codes LibreOffice writes as text, such as Err:502, #NAME?, #REF!, #DIV/0! or
  // #N/A.
  static const std::regex error(R"(Err:\d+|#[A-Z/0]+[!?]?)");
  std::set<std::string> found;
  for (auto match = std::sregex_iterator(csv.begin(), csv.end(), error); match != std::sregex_iterator(); ++match) {
    found.insert(match->str());
  }
  return found;
}

// The first loop builds, analyses, redacts and checks each row; all the files are then
// recalculated in one LibreOffice run, and the second loop compares each copy's CSV with its
// original's.
TEST(SpreadsheetStructureRewrite, ValuesAreReplacedWithoutBreakingTheWorkbook) {
  ScratchFolder folder;
  std::vector<std::filesystem::path> converted;
  const std::vector<Row> all = rows();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& row = all[i];
    SCOPED_TRACE(row.name);
    const auto original = folder.zip("original" + std::to_string(i) + ".xlsx", row.parts);
    const auto copy = folder.path("copy" + std::to_string(i) + ".xlsx");
    // Only whole-word findings reach the analysis, so values embedded in longer numbers or names
    // are never redacted.
    const AnalyzedDocument document = analyzedAlone(original, row.values);
    std::vector<std::u16string> values;
    for (const ValueToFind& value : row.values) values.push_back(value.value);
    const std::vector<Finding> findings = document.allFindings();
    // The check is on the value text alone, so any finding with an equal value satisfies it.
    for (const std::u16string& value : values) {
      EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                              [&](const Finding& finding) { return finding.value() == value; }))
          << "the analysis shows " << QString::fromStdU16String(value).toStdString();
    }
    // A refused copy counts as a failure. continue skips all later checks for the row, and neither
    // of its files is added to the batch for LibreOffice.
    try {
      const Spreadsheet::WorkbookCopy written = Spreadsheet::redact(document, findings, copy);
      // The list of removal notes must be exactly the row's one note, or empty when the row has
      // none.
      EXPECT_EQ(written.removed, row.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.note});
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the copy was refused: " << error.what();
      continue;
    }
    // A non-empty `searched` replaces the values as the strings no part may hold, which lets rows
    // allow substrings of longer numbers or markup words.
    EXPECT_EQ(partsHoldingValues(copy, row.searched.empty() ? values : row.searched), std::vector<std::string>{});
    // The kept texts may sit in any of these parts; the second sheet only exists in the
    // names-and-tables row, so elsewhere it reads as "<missing>".
    const std::string sheet = partOf(copy, "xl/worksheets/sheet1.xml") + partOf(copy, "xl/worksheets/sheet2.xml") +
                              partOf(copy, "xl/workbook.xml") + partOf(copy, "xl/tables/table1.xml");
    for (const std::string& kept : row.kept) EXPECT_NE(sheet.find(kept), std::string::npos) << kept << " in " << sheet;
    // Both files go into the batch, so the copy's errors can be compared with those the original
    // already showed.
    converted.push_back(original);
    converted.push_back(copy);
  }

  // The skip comes after the per-row checks, so those still count when LibreOffice is absent.
  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto out = folder.path("csv");
  // One conversion run over all files; each output is named after its file with a .csv extension.
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv", out, converted));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    const auto originalCsv = out / ("original" + std::to_string(i) + ".csv");
    const auto copyCsv = out / ("copy" + std::to_string(i) + ".csv");
    // A missing CSV means LibreOffice could not open the copy, and the ASSERT ends the whole test
    // there.
    ASSERT_TRUE(std::filesystem::exists(copyCsv)) << "LibreOffice opens the copy";
    const std::string shown = readAll(copyCsv);
    for (const ValueToFind& value : all[i].values) {
      // The value may not stand alone in the shown text: a letter or digit beside it, as in the
      // longer numbers, still allows it.
      const std::regex alone("(^|[^0-9A-Za-z])" + QString::fromStdU16String(value.value).toStdString() + "($|[^0-9A-Za-z])");
      EXPECT_FALSE(std::regex_search(shown, alone)) << shown;
    }
    // Any error the recalculated copy shows must already appear in its original, so redaction
    // introduced no new broken reference or name.
    const std::set<std::string> before = errorsShown(readAll(originalCsv));
    for (const std::string& error : errorsShown(shown)) EXPECT_TRUE(before.contains(error)) << error << " in " << shown;
  }
}

}  // namespace
}  // namespace velquin
