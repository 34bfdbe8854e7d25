// SPDX-License-Identifier: GPL-3.0-or-later
// Every place of a workbook that holds a user's text outside the cells, one row per
// place, each checked three ways: the review shows the value (or the copy's notes
// name the removal of the place), no part of the copy holds the value in any
// spelling, and LibreOffice recalculating the copy shows neither the value nor an
// error the original did not show.
#include "library/redaction/SpreadsheetRedaction.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <regex>

#include "library/office/SpreadsheetReading.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/LibreOfficeRecalculation.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

// Values planted in the places. Each Place tells the analysis which of them to look for, and in
// which category.
const std::u16string kName = u"Anna Berg";
// The IBAN is written with spaces. The link place holds it without them, so the copy must also
// lose a spelling the cells never show.
const std::u16string kIban = u"DE89 3704 0044 0532 0130 00";
const std::u16string kEmail = u"anna.berg@example.com";

// Every place that needs sheet relationships writes this single part, so at most one relationship
// set is planted per workbook.
const std::string kSheetRels = "xl/worksheets/_rels/sheet1.xml.rels";

// One workbook variant: the cells of sheet S, the markup that follows them, any extra parts, the
// values to find, and either what the review must show or the note that names the removal.
struct Place {
  std::string name;
  std::string sheetData;
  std::string afterSheetData;
  // Adds the parts the place needs.
  std::function<void(NamedParts&)> plant = [](NamedParts&) {};
  // Unless a place says otherwise, the only value it looks for is kName, as a person name.
  std::vector<ValueToFind> values = {{kName, DetectionCategory::personName}};
  // What the review must show; empty when the place is removed.
  std::u16string shown;
  // The note of the removal, when the place is removed.
  std::string removal = {};
};

// Prefixes the XML declaration. Only when a content type is given does it add an Override for the
// part before the closing Types tag. An empty type leaves the part without one, as the pivot
// records, connections, named sheet view and custom XML places do.
void addPart(NamedParts& parts, const std::string& name, const std::string& contentType, const std::string& xml) {
  parts.push_back({name, kXmlDecl + xml});
  if (!contentType.empty()) {
    std::string* types = findPart(parts, "[Content_Types].xml");
    types->insert(types->find("</Types>"),
                  "<Override PartName=\"/" + name + "\" ContentType=\"" + contentType + "\"/>");
  }
}

// Adds a complete, new relationships part for sheet1, so it is called at most once per workbook.
void addSheetRelationships(NamedParts& parts, const std::vector<std::vector<std::string>>& rels) {
  parts.push_back({kSheetRels, relationshipsXml(rels)});
}

// Splices one Relationship into the existing workbook relationships. It renders a whole document
// for the single entry, keeps only the text from the first Relationship element up to the closing
// Relationships tag, and inserts that before the existing closing tag.
void addWorkbookRelationship(NamedParts& parts, const std::vector<std::string>& rel) {
  std::string* rels = findPart(parts, "xl/_rels/workbook.xml.rels");
  std::string one = relationshipsXml({rel});
  one = one.substr(one.find("<Relationship "));
  one = one.substr(0, one.find("</Relationships>"));
  rels->insert(rels->find("</Relationships>"), one);
}

// An inline string cell puts its text in the sheet itself, so no shared strings part is needed.
std::string cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Namespaces of the extension-list data validation (x14) and of its formula and range elements
// (xm).
const std::string kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kXm = "http://schemas.microsoft.com/office/excel/2006/main";
const std::string kDrawingNs =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// A table over A1:B3 whose second column is headed `header`, and a cell summing that
// column by name.
Place tableColumn(const std::string& name, const std::string& header) {
  // C1 sums the second column through a structured reference to the header, so the header also
  // sits inside a formula. The copy must drop it there too. The cached 3 is B2 plus B3, 1 + 2.
  return {name,
          "<row r=\"1\">" + cell("A1", "Item") + cell("B1", header) +
              "<c r=\"C1\"><f>SUM(Table1[" + header + "])</f><v>3</v></c></row><row r=\"2\">" + cell("A2", "x") +
              "<c r=\"B2\"><v>1</v></c></row><row r=\"3\">" + cell("A3", "y") + "<c r=\"B3\"><v>2</v></c></row>",
          "<tableParts count=\"1\"><tablePart r:id=\"rIdTable\"/></tableParts>",
          [header](NamedParts& parts) {
            // Links the table part from sheet1. The tableParts element in the sheet refers to it
            // by the id rIdTable.
            addSheetRelationships(parts, {{"rIdTable", kRelTypes + "table", "../tables/table1.xml"}});
            addPart(parts, "xl/tables/table1.xml",
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml",
                    "<table xmlns=\"" + kMainNs +
                        "\" id=\"1\" name=\"Table1\" displayName=\"Table1\" ref=\"A1:B3\" totalsRowShown=\"0\">"
                        "<autoFilter ref=\"A1:B3\"/><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Item\"/>"
                        "<tableColumn id=\"2\" name=\"" + header + "\"/></tableColumns>"
                        "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
                        "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
          },
          {{QString::fromStdString(header).toStdU16String(), DetectionCategory::personName}},
          QString::fromStdString(header).toStdU16String()};
}

// A drawing on the sheet holding one shape whose properties (cNvPr) carry
// `shapeAttributes` besides its id.
Place shape(const std::string& name, const std::string& shapeAttributes, std::vector<ValueToFind> values,
            std::u16string shown) {
  // A one-cell anchor at column 1, row 1 holds one rectangle. Its cNvPr gets id 2 plus the given
  // attributes, the only place where the value appears.
  return {name, "<row r=\"1\">" + cell("A1", "Photo") + "</row>", "<drawing r:id=\"rIdDrawing\"/>",
          [shapeAttributes](NamedParts& parts) {
            addSheetRelationships(parts, {{"rIdDrawing", kRelTypes + "drawing", "../drawings/drawing1.xml"}});
            addPart(parts, "xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml",
                    "<xdr:wsDr " + kDrawingNs +
                        "><xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
                        "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"914400\" cy=\"914400\"/>"
                        "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" " + shapeAttributes +
                        "/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                        "</xdr:spPr></xdr:sp><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>");
          },
          std::move(values), std::move(shown)};
}

// Each entry hides a value somewhere other than a cell's text. The three-letter header checks that
// short values are found as well.
std::vector<Place> places() {
  return {
      tableColumn("table column named by a short value", "Ugo"),
      tableColumn("table column named by a value", "Anna Berg"),
      {"link target holding a value without its spaces",
       "<row r=\"1\">" + cell("A1", "DE89 3704 0044 0532 0130 00") + "</row>",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdLink\"/></hyperlinks>",
       [](NamedParts& parts) {
         // The link target holds the IBAN without spaces while the searched value has them, so
         // finding it needs a spelling other than the literal one.
         addSheetRelationships(parts, {{"rIdLink", kRelTypes + "hyperlink",
                                        "https://bank.example/pay?iban=DE89370400440532013000", "External"}});
       },
       {{kIban, DetectionCategory::iban}},
       u"https://bank.example/pay?iban=DE89370400440532013000"},
      {"mailto link percent-encoded", "<row r=\"1\">" + cell("A1", "anna.berg@example.com") + "</row>",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdLink\"/></hyperlinks>",
       [](NamedParts& parts) {
         // %40 encodes @ in the mailto target. The review shows the decoded address, and the copy
         // may keep neither form.
         addSheetRelationships(
             parts, {{"rIdLink", kRelTypes + "hyperlink", "mailto:anna.berg%40example.com", "External"}});
       },
       {{kEmail, DetectionCategory::email}},
       u"mailto:anna.berg@example.com"},
      {"link target holding a value with its spaces as plus signs",
       "<row r=\"1\">" + cell("A1", "Anna Berg") + "</row>",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdLink\"/></hyperlinks>",
       [](NamedParts& parts) {
         // Here the query string spells the space in the name as a plus sign.
         addSheetRelationships(
             parts, {{"rIdLink", kRelTypes + "hyperlink", "https://crm.example/search?q=Anna+Berg", "External"}});
       },
       {{kName, DetectionCategory::personName}},
       u"https://crm.example/search?q=Anna+Berg"},
      {"value only in a link target", "<row r=\"1\">" + cell("A1", "Profile") + "</row>",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdLink\"/></hyperlinks>",
       [](NamedParts& parts) {
         // The cell reads something unrelated, so the percent-encoded link target is the only
         // place the name appears.
         addSheetRelationships(
             parts, {{"rIdLink", kRelTypes + "hyperlink", "https://crm.example/people/Anna%20Berg", "External"}});
       },
       {{kName, DetectionCategory::personName}},
       u"https://crm.example/people/Anna Berg"},
      {"link tooltip and display text", "<row r=\"1\">" + cell("A1", "Contact") + "</row>",
       "<hyperlinks><hyperlink ref=\"A1\" location=\"S!A1\" display=\"Write to Anna Berg\" "
       "tooltip=\"Anna Berg's page\"/></hyperlinks>",
       [](NamedParts&) {},
       {{kName, DetectionCategory::personName}},
       u"Anna Berg's page"},
      {"data validation in the extension list", "<row r=\"1\">" + cell("A1", "Owner") + "</row>",
       "<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"" + kX14 +
           "\"><x14:dataValidations count=\"1\" xmlns:xm=\"" + kXm +
           "\"><x14:dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" promptTitle=\"Owner\" "
           "prompt=\"Usually Anna Berg\"><x14:formula1><xm:f>\"Anna Berg,Bob Stone\"</xm:f></x14:formula1>"
           "<xm:sqref>A2</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>",
       [](NamedParts&) {},
       {{kName, DetectionCategory::personName}},
       u"Anna Berg,Bob Stone"},
      shape("picture alt text", "name=\"Shape 1\" descr=\"Portrait of Anna Berg\" title=\"Anna Berg\"",
            {{kName, DetectionCategory::personName}}, u"Portrait of Anna Berg"),
      shape("shape named by its picture's file", "name=\"scan_anna.berg@example.com.png\"",
            {{kEmail, DetectionCategory::email}}, u"scan_anna.berg@example.com.png"),
      {"conditional formatting literal", "<row r=\"1\">" + cell("A1", "Owner") + "</row>",
       "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"containsText\" priority=\"1\" "
       "operator=\"containsText\" text=\"Anna Berg\"><formula>NOT(ISERROR(SEARCH(\"Anna Berg\",A1)))</formula>"
       "</cfRule></conditionalFormatting>",
       [](NamedParts&) {},
       {{kName, DetectionCategory::personName}},
       u"Anna Berg"},
      {"autofilter criteria",
       "<row r=\"1\">" + cell("A1", "Owner") + "</row><row r=\"2\">" + cell("A2", "Bob Stone") + "</row>",
       "<autoFilter ref=\"A1:A2\"><filterColumn colId=\"0\"><filters><filter val=\"Anna Berg\"/></filters>"
       "</filterColumn></autoFilter>",
       [](NamedParts&) {},
       {{kName, DetectionCategory::personName}},
       u"Anna Berg"},
      {"external link sheet name and path", "<row r=\"1\">" + cell("A1", "Linked") + "</row>", "",
       [](NamedParts& parts) {
         // Adds an externalReferences element to the workbook and a workbook relationship to the
         // external link part. That part names a sheet after the value, and its own relationships
         // point at a file path whose folder holds the value, percent-encoded.
         std::string* workbook = findPart(parts, "xl/workbook.xml");
         workbook->insert(workbook->find("</workbook>"),
                          "<externalReferences><externalReference r:id=\"rIdExternal\"/></externalReferences>");
         addWorkbookRelationship(parts, {"rIdExternal", kRelTypes + "externalLink", "externalLinks/externalLink1.xml"});
         addPart(parts, "xl/externalLinks/externalLink1.xml",
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
                 "<externalLink xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                     "\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Anna Berg\"/></sheetNames>"
                     "<sheetDataSet><sheetData sheetId=\"0\"/></sheetDataSet></externalBook></externalLink>");
         parts.push_back({"xl/externalLinks/_rels/externalLink1.xml.rels",
                          relationshipsXml({{"rId1", kRelTypes + "externalLinkPath",
                                             "file:///C:/Users/Anna%20Berg/Salaries.xlsx", "External"}})});
       },
       {{kName, DetectionCategory::personName}},
       u"file:///C:/Users/Anna Berg/Salaries.xlsx"},
      {"pivot cache records", "<row r=\"1\">" + cell("A1", "Pivot") + "</row>", "",
       [](NamedParts& parts) {
         // Added with no content-type override and no relationship from any other part, so only
         // the package part itself leads to it.
         addPart(parts, "xl/pivotCache/pivotCacheRecords1.xml", "",
                 "<pivotCacheRecords xmlns=\"" + kMainNs +
                     "\" count=\"1\"><r><s v=\"Anna Berg\"/><n v=\"3\"/></r></pivotCacheRecords>");
       },
       {{kName, DetectionCategory::personName}},
       u"Anna Berg"},
      {"data connection", "<row r=\"1\">" + cell("A1", "Query") + "</row>", "",
       [](NamedParts& parts) {
         // The connection's name, its description and its SQL command each hold the value. The
         // review must show the command.
         addPart(parts, "xl/connections.xml", "",
                 "<connections xmlns=\"" + kMainNs +
                     "\"><connection id=\"1\" name=\"Pay of Anna Berg\" description=\"Anna Berg only\" type=\"1\" "
                     "refreshedVersion=\"6\"><dbPr connection=\"DSN=hr\" command=\"SELECT * FROM pay WHERE "
                     "name='Anna Berg'\"/></connection></connections>");
       },
       {{kName, DetectionCategory::personName}},
       u"SELECT * FROM pay WHERE name='Anna Berg'"},
      {"named sheet view", "<row r=\"1\">" + cell("A1", "View") + "</row>", "",
       [](NamedParts& parts) {
         // The named sheet view has no content type or relationship either. The value is in its
         // name attribute.
         addPart(parts, "xl/namedSheetViews/namedSheetView1.xml", "",
                 "<namedSheetViews xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2019/namedsheetviews\">"
                 "<namedSheetView name=\"View of Anna Berg\" id=\"{6F5C1E2A-0000-4000-8000-000000000001}\"/>"
                 "</namedSheetViews>");
       },
       {{kName, DetectionCategory::personName}},
       u"View of Anna Berg"},
      {"custom XML item", "<row r=\"1\">" + cell("A1", "Data") + "</row>", "",
       [](NamedParts& parts) {
         // Custom XML is not shown in the review. The copy must drop it and report "custom data
         // removed".
         addPart(parts, "customXml/item1.xml", "",
                 "<clients><client owner=\"Anna Berg\"><note>Call Anna Berg</note></client></clients>");
       },
       {{kName, DetectionCategory::personName}},
       u"",
       "custom data removed"},
      {"shared workbook revision log", "<row r=\"1\">" + cell("A1", "Shared") + "</row>", "",
       [](NamedParts& parts) {
         // A shared-workbook history: headers linked from the workbook, with the user name in a
         // header attribute. A log holds the value as an old cell content. The place is expected
         // to be removed with the "revision history removed" note, not shown.
         addWorkbookRelationship(parts, {"rIdRevisions", kRelTypes + "revisionHeaders", "revisions/revisionHeaders.xml"});
         addPart(parts, "xl/revisions/revisionHeaders.xml",
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.revisionHeaders+xml",
                 "<headers xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                     "\" guid=\"{00000000-0000-0000-0000-000000000001}\"><header "
                     "guid=\"{00000000-0000-0000-0000-000000000002}\" dateTime=\"2026-01-01T10:00:00\" "
                     "maxSheetId=\"2\" userName=\"Anna Berg\" r:id=\"rId1\"><sheetIdMap count=\"1\"><sheetId "
                     "val=\"1\"/></sheetIdMap></header></headers>");
         parts.push_back({"xl/revisions/_rels/revisionHeaders.xml.rels",
                          relationshipsXml({{"rId1", kRelTypes + "revisionLog", "revisionLog1.xml"}})});
         addPart(parts, "xl/revisions/revisionLog1.xml",
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.revisionLog+xml",
                 "<revisions xmlns=\"" + kMainNs + "\"><rcc rId=\"1\" sId=\"1\"><oc r=\"A1\" t=\"inlineStr\"><is>"
                 "<t>Anna Berg</t></is></oc><nc r=\"A1\" t=\"inlineStr\"><is><t>Shared</t></is></nc></rcc>"
                 "</revisions>");
       },
       {{kName, DetectionCategory::personName}},
       u"",
       "revision history removed"},
  };
}

// Only the value texts are needed to search the copy and the recalculated output.
std::vector<std::u16string> valuesOf(const Place& place) {
  std::vector<std::u16string> values;
  for (const ValueToFind& value : place.values) values.push_back(value.value);
  return values;
}

// The CSV output is searched as UTF-8 bytes, so each UTF-16 value is converted first.
std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The error values a recalculated sheet can show, in LibreOffice's and Excel's words.
int errorsShown(const std::string& csv) {
  // Errors are counted, not required to be absent, so errors the original already shows do not
  // fail the copy.
  static const std::regex errors(R"(Err:\d+|#REF!|#NAME\?|#VALUE!|#N/A|#DIV/0!|#NULL!|#NUM!)");
  return static_cast<int>(std::distance(std::sregex_iterator(csv.begin(), csv.end(), errors), std::sregex_iterator()));
}

TEST(SpreadsheetPlaces, EveryPlaceIsReadOrRemovedAndTheCopyKeepsNoSpelling) {
  ScratchFolder folder;
  std::vector<std::filesystem::path> originals;
  std::vector<std::filesystem::path> copies;
  const std::vector<Place> all = places();
  // Each place becomes its own original and copy, numbered by its index, so results map back to
  // the place.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Place& place = all[i];
    SCOPED_TRACE(place.name);
    auto parts = workbookParts({{"S", place.sheetData, place.afterSheetData}});
    // Extra parts are planted after workbookParts builds the base package. Their edits rely on the
    // content types and workbook relationships already existing.
    place.plant(parts);
    const auto original = folder.zip("original" + std::to_string(i) + ".xlsx", parts);
    // The analysis only looks for the place's values. Every finding it reports is passed to redact
    // below.
    const auto document = analyzedWorkbook(original, place.values);
    QString review;
    // The text of all pages is joined, so the shown value may appear on any page.
    for (const AnalyzedPage& page : document.pages) review += page.text;
    if (!place.shown.empty()) {
      EXPECT_TRUE(review.contains(QString::fromStdU16String(place.shown))) << review.toStdString();
      EXPECT_FALSE(document.allFindings().empty());
    }
    const auto copy = folder.path("copy" + std::to_string(i) + ".xlsx");
    Spreadsheet::WorkbookCopy result;
    // redact must not throw for any place, whether it rewrites or removes it.
    ASSERT_NO_THROW(result = Spreadsheet::redact(document, document.allFindings(), copy));
    if (!place.removal.empty()) {
      EXPECT_NE(std::find(result.removed.begin(), result.removed.end(), place.removal), result.removed.end());
    }
    // partsHoldingValues returns the names of parts still holding a value, so an empty list means
    // nothing leaked.
    EXPECT_EQ(partsHoldingValues(copy, valuesOf(place)), std::vector<std::string>{});
    originals.push_back(original);
    copies.push_back(copy);
  }

  // The LibreOffice step comes after the content checks, so those still run where the tool is
  // missing.
  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto out = folder.path("csv");
  std::vector<std::filesystem::path> files = originals;
  files.insert(files.end(), copies.begin(), copies.end());
  // One conversion run recalculates every original and copy, and writes a CSV named after each
  // file.
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv", out, files));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    const auto copyCsv = out / copies[i].filename().replace_extension("csv");
    const auto originalCsv = out / originals[i].filename().replace_extension("csv");
    ASSERT_TRUE(std::filesystem::exists(copyCsv)) << "LibreOffice opens the copy";
    const std::string shown = readAll(copyCsv);
    for (const auto& value : valuesOf(all[i])) EXPECT_EQ(shown.find(utf8(value)), std::string::npos) << shown;
    // The copy may show no more errors than its original; for example, 0 against 0 passes, 1
    // against 0 fails.
    EXPECT_LE(errorsShown(shown), errorsShown(readAll(originalCsv))) << shown;
  }
}

}  // namespace
}  // namespace velquin

namespace velquin {
namespace {

// Sheets renamed because their names hold a chosen value keep every reference to
// them working: ranges of sheets, quoted and unquoted, and references written as
// text for INDIRECT and HYPERLINK, whether the review chose only the names or the
// values inside those texts as well.
TEST(SpreadsheetPlaces, RenamedSheetsKeepEveryReferenceWorking) {
  ScratchFolder folder;
  // Builds a one-row sheet whose A1 holds the given number.
  const auto number = [](const std::string& ref, int value) {
    return "<row r=\"1\"><c r=\"" + ref + "\"><v>" + std::to_string(value) + "</v></c></row>";
  };
  // Summary covers each kind of reference. A1 uses a quoted range ending at the name sheet. A2
  // uses an unquoted range between the two sheets whose names hold the second value. A3 and A4
  // pass sheet references to INDIRECT as text, and A5 passes one to HYPERLINK.
  auto parts = workbookParts(
      {{"Summary",
        "<row r=\"1\"><c r=\"A1\"><f>SUM('Jan:Anna Berg'!A1)</f><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f>SUM(Acme:Acme2!A1)</f><v>7</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f>INDIRECT(\"'Anna Berg'!A1\")</f><v>2</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><f>INDIRECT(\"Acme!A1\")</f><v>3</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"str\"><f>HYPERLINK(\"#'Anna Berg'!A1\",\"Go\")</f><v>Go</v></c></row>"},
       {"Jan", number("A1", 1)},
       {"Anna Berg", number("A1", 2)},
       {"Acme", number("A1", 3)},
       {"Acme2", number("A1", 4)}});
  const auto original = folder.zip("original.xlsx", parts);
  const std::vector<std::u16string> values = {kName, u"Acme"};
  // The second value is given without a category.
  const auto document = analyzedWorkbook(original, {{kName, DetectionCategory::personName}, {u"Acme"}});
  std::vector<Finding> names;
  for (const Finding& finding : document.allFindings()) {
    // Keeps only the findings on the last page, which the assertion below counts as the three
    // sheet names.
    if (finding.pageIndex + 1 == static_cast<std::int64_t>(document.pages.size())) names.push_back(finding);
  }
  ASSERT_EQ(names.size(), 3u) << "the sheet names Anna Berg, Acme and Acme2";
  // More findings than names prove the INDIRECT and HYPERLINK texts were found as well.
  ASSERT_GT(document.allFindings().size(), names.size()) << "the texts of INDIRECT and HYPERLINK";
  const auto namesOnly = folder.path("names-only.xlsx");
  const auto everything = folder.path("everything.xlsx");
  // One copy redacts only the sheet names and the other redacts everything. Neither may keep
  // either value anywhere.
  ASSERT_NO_THROW(Spreadsheet::redact(document, names, namesOnly));
  ASSERT_NO_THROW(Spreadsheet::redact(document, document.allFindings(), everything));
  for (const auto& copy : {namesOnly, everything}) {
    EXPECT_EQ(partsHoldingValues(copy, values), std::vector<std::string>{}) << copy;
  }

  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto out = folder.path("csv");
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv", out, {original, namesOnly, everything}));
  // LibreOffice reads no quoted range of sheets ("'Jan:Anna Berg'!A1", as Excel
  // writes it): the original shows an error there, the copies, their names plain, none.
  EXPECT_EQ(readAll(out / "original.csv"), "#NAME?\n7\n2\n3\nGo\n");
  // The renamed range sums Jan and the renamed sheet, 1 + 2 = 3. The unquoted range still sums 3 +
  // 4 = 7, and the INDIRECT cells still read 2 and 3.
  EXPECT_EQ(readAll(out / "names-only.csv"), "3\n7\n2\n3\nGo\n");
  EXPECT_EQ(readAll(out / "everything.csv"), "3\n7\n2\n3\nGo\n");
}

}  // namespace
}  // namespace velquin
