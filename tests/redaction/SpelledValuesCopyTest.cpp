// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks holding chosen values in the spellings links give them ("%40", "+",
// "%20", spaces left out), in cells with and without their hyperlinks, shared
// strings, display texts, formulas, a defined name's comment and a pivot cache's
// numbers, and a CRM export saved by LibreOffice: every copy keeps no spelling of a
// value, and LibreOffice recalculating it shows what the original shows with each
// value in its placeholder. Links to a sheet whose name is replaced follow its new
// name, in both the forms their locations are written.
#include "library/redaction/SpreadsheetRedaction.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <functional>
#include <regex>

#include "library/office/OfficePackage.h"
#include "library/office/SpreadsheetReading.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/LibreOfficeRecalculation.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

// The chosen values below are given to analyzedWorkbook as the values to find, each with the
// category whose placeholder the expected CSV shows.
const ValueToFind kName{u"Anna Berg", DetectionCategory::personName};
const ValueToFind kAccentedName{u"Zoë Park", DetectionCategory::personName};
const ValueToFind kEmail{u"anna.berg@example.com", DetectionCategory::email};
const ValueToFind kIban{u"DE89 3704 0044 0532 0130 00", DetectionCategory::iban};

// Builds an inline-string cell. The value is inserted as is, so callers pass text that is already
// valid XML.
std::string text(const std::string& ref, const std::string& value) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

// Inserts an Override before "</Types>". The content-types part must exist and hold that closing
// tag.
void addOverride(NamedParts& parts, const std::string& name, const std::string& contentType) {
  std::string* types = findPart(parts, "[Content_Types].xml");
  types->insert(types->find("</Types>"), "<Override PartName=\"/" + name + "\" ContentType=\"" + contentType + "\"/>");
}

// Adds a workbook relationship whose type is kRelTypes followed by `type`, inserted before the
// closing tag.
void addWorkbookRelationship(NamedParts& parts, const std::string& id, const std::string& type,
                             const std::string& target) {
  std::string* rels = findPart(parts, "xl/_rels/workbook.xml.rels");
  rels->insert(rels->find("</Relationships>"),
               "<Relationship Id=\"" + id + "\" Type=\"" + kRelTypes + type + "\" Target=\"" + target + "\"/>");
}

// Appends raw XML just before "</workbook>", after whatever the workbook already holds.
void addToWorkbook(NamedParts& parts, const std::string& xml) {
  std::string* workbook = findPart(parts, "xl/workbook.xml");
  workbook->insert(workbook->find("</workbook>"), xml);
}

// A pivot cache over S!A1:B3 whose second field holds the numbers of B2 and B3.
void addPivotCache(NamedParts& parts) {
  // The cacheId and relationship id here tie the workbook to the definition added below.
  addToWorkbook(parts, "<pivotCaches><pivotCache cacheId=\"1\" r:id=\"rIdPivot\"/></pivotCaches>");
  addWorkbookRelationship(parts, "rIdPivot", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml");
  addOverride(parts, "xl/pivotCache/pivotCacheDefinition1.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml");
  addOverride(parts, "xl/pivotCache/pivotCacheRecords1.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml");
  // minValue and maxValue repeat the two phone numbers, so the numbers also appear as attributes,
  // not only as records.
  parts.push_back({"xl/pivotCache/pivotCacheDefinition1.xml",
                   kXmlDecl + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                       "\" r:id=\"rId1\" recordCount=\"2\"><cacheSource type=\"worksheet\"><worksheetSource "
                       "ref=\"A1:B3\" sheet=\"S\"/></cacheSource><cacheFields count=\"2\"><cacheField name=\"Client\" "
                       "numFmtId=\"0\"><sharedItems/></cacheField><cacheField name=\"Phone\" numFmtId=\"0\">"
                       "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" "
                       "containsInteger=\"1\" minValue=\"3912345678\" maxValue=\"3998765432\"/></cacheField>"
                       "</cacheFields></pivotCacheDefinition>"});
  parts.push_back({"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                   relationshipsXml({{"rId1", kRelTypes + "pivotCacheRecords", "pivotCacheRecords1.xml"}})});
  // The records hold the same two numbers as B2 and B3, in <n> elements.
  parts.push_back({"xl/pivotCache/pivotCacheRecords1.xml",
                   kXmlDecl + "<pivotCacheRecords xmlns=\"" + kMainNs + "\" count=\"2\"><r><s v=\"Acme\"/>"
                              "<n v=\"3912345678\"/></r><r><s v=\"Bolt\"/><n v=\"3998765432\"/></r>"
                              "</pivotCacheRecords>"});
}

// One workbook case: the sheet's rows, XML placed after sheetData, a function that adds further
// parts, the values to find, and the CSV expected from the original and from the copy.
struct Row {
  std::string name;
  std::string sheetData;
  std::string afterSheetData;
  std::function<void(NamedParts&)> plant;
  std::vector<ValueToFind> values;
  std::string originalShows;  // the first sheet, recalculated, as CSV
  std::string copyShows;
};

std::vector<Row> rows() {
  // The address is written with "%40" for "@", the spelling a link gives it.
  const std::string url = "https://crm.example/find?email=anna.berg%40example.com";
  return {
      {"cell holding a link's URL, no hyperlink",
       "<row r=\"1\">" + text("A1", "anna.berg@example.com") + "</row><row r=\"2\">" + text("A2", url) +
           "</row><row r=\"3\"><c r=\"A3\" t=\"b\"><f>ISNUMBER(SEARCH(\"crm.example\",A2))</f><v>1</v></c></row>",
       "", [](NamedParts&) {}, {kEmail},
       "anna.berg@example.com\n" + url + "\nTRUE\n",
       "[EMAIL]\nhttps://crm.example/find?email=[EMAIL]\nTRUE\n"},
      {"shared string holding a link's URL, with its hyperlink, display text, tooltip and formula",
       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"str\"><f>HYPERLINK(\"" + url +
           "\",\"Write\")</f><v>Write</v></c></row>",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdLink\" display=\"" + url +
           "\" tooltip=\"Find anna.berg%40example.com\"/></hyperlinks>",
       [url](NamedParts& parts) {
         // The shared-string table holds only the URL, so A1's "<v>0</v>" refers to it.
         addWorkbookRelationship(parts, "rIdStrings", "sharedStrings", "sharedStrings.xml");
         addOverride(parts, "xl/sharedStrings.xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
         parts.push_back({"xl/sharedStrings.xml", sharedStringsXml({url})});
         // The external hyperlink's target is the URL itself, so the sheet's relationship part
         // also holds the value.
         parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                          relationshipsXml({{"rIdLink", kRelTypes + "hyperlink", url, "External"}})});
       },
       {kEmail},
       url + "\nWrite\n",
       "https://crm.example/find?email=[EMAIL]\nWrite\n"},
      {"name with plus signs, percent-encoded spaces and its spaces left out",
       "<row r=\"1\">" + text("A1", "Anna Berg") + "</row><row r=\"2\">" +
           text("A2", "https://crm.example/search?q=Anna+Berg") + "</row><row r=\"3\">" + text("A3", "/u/AnnaBerg") +
           "</row><row r=\"4\">" + text("A4", "/people/Anna%20Berg") + "</row>",
       "", [](NamedParts&) {}, {kName},
       "Anna Berg\nhttps://crm.example/search?q=Anna+Berg\n/u/AnnaBerg\n/people/Anna%20Berg\n",
       "[NAME]\nhttps://crm.example/search?q=[NAME]\n/u/[NAME]\n/people/[NAME]\n"},
      {"IBAN with percent-encoded spaces, accented name in hex of either case",
       "<row r=\"1\">" + text("A1", "DE89 3704 0044 0532 0130 00") + text("B1", "Zoë Park") +
           "</row><row r=\"2\">" + text("A2", "https://bank.example/pay?iban=DE89%203704%200044%200532%200130%2000") +
           text("B2", "?q=Zo%c3%ABPark") + "</row>",
       "", [](NamedParts&) {}, {kIban, kAccentedName},
       "DE89 3704 0044 0532 0130 00,Zoë Park\nhttps://bank.example/pay?iban=DE89%203704%200044%200532%200130%2000,"
       "?q=Zo%c3%ABPark\n",
       "[IBAN],[NAME]\nhttps://bank.example/pay?iban=[IBAN],?q=[NAME]\n"},
      {"defined name whose comment holds a value",
       "<row r=\"1\">" + text("A1", "anna.berg@example.com") +
           "</row><row r=\"2\"><c r=\"A2\" t=\"str\"><f>Owner</f><v>anna.berg@example.com</v></c></row>",
       "",
       [](NamedParts& parts) {
         // The defined name Owner points at S!$A$1, so A2's formula "Owner" shows A1's address and
         // must show the placeholder in the copy.
         addToWorkbook(parts, "<definedNames><definedName name=\"Owner\" comment=\"Owner: anna.berg@example.com\">"
                              "S!$A$1</definedName></definedNames>");
       },
       {kEmail},
       "anna.berg@example.com\nanna.berg@example.com\n",
       "[EMAIL]\n[EMAIL]\n"},
      {"pivot cache whose numbers, least and greatest, are chosen values",
       "<row r=\"1\">" + text("A1", "Client") + text("B1", "Phone") + "</row><row r=\"2\">" + text("A2", "Acme") +
           "<c r=\"B2\"><v>3912345678</v></c></row><row r=\"3\">" + text("A3", "Bolt") +
           "<c r=\"B3\"><v>3998765432</v></c></row>",
       "", addPivotCache,
       {{u"3912345678", DetectionCategory::phone}, {u"3998765432", DetectionCategory::phone}},
       "Client,Phone\nAcme,3912345678\nBolt,3998765432\n",
       "Client,Phone\nAcme,[PHONE]\nBolt,[PHONE]\n"},
  };
}

// Extracts just the strings from the chosen values, in order.
std::vector<std::u16string> valuesOf(const std::vector<ValueToFind>& values) {
  std::vector<std::u16string> plain;
  for (const ValueToFind& value : values) plain.push_back(value.value);
  return plain;
}

// Every part of the package at `path` joined, as stored.
std::string allParts(const std::filesystem::path& path) {
  // Parts are joined in the package's own order, and names that return no bytes are skipped.
  const OfficePackage package = OfficePackage::load(path);
  std::string all;
  for (const std::string& name : package.order) {
    if (const auto* bytes = package.part(name)) all.append(bytes->begin(), bytes->end());
  }
  return all;
}

TEST(SpelledValuesCopy, EverySpellingIsReplacedAndTheCopyRecalculatesAsTheOriginal) {
  ScratchFolder folder;
  std::vector<std::filesystem::path> files;
  const std::vector<Row> all = rows();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& row = all[i];
    SCOPED_TRACE(row.name);
    // The only sheet is named S, which both the pivot cache source and the defined name refer to.
    auto parts = workbookParts({{"S", row.sheetData, row.afterSheetData}});
    row.plant(parts);
    const auto original = folder.zip("original" + std::to_string(i) + ".xlsx", parts);
    const auto document = analyzedWorkbook(original, row.values);
    // Stops the case if analysis found nothing, since an empty redaction would pass the later
    // checks trivially.
    ASSERT_FALSE(document.allFindings().empty());
    const auto copy = folder.path("copy" + std::to_string(i) + ".xlsx");
    ASSERT_NO_THROW(Spreadsheet::redact(document, document.allFindings(), copy));
    // No part of the copy may still hold any of the row's values.
    EXPECT_EQ(partsHoldingValues(copy, valuesOf(row.values)), std::vector<std::string>{});
    const std::string copied = allParts(copy);
    // Pivot numbers must stay numeric. A number element whose value starts with "[" would mean a
    // placeholder was written into it.
    EXPECT_EQ(copied.find("<n v=\"["), std::string::npos) << "a number of a pivot cache holds a placeholder";
    // Originals and copies are collected so that LibreOffice converts them all in one run.
    files.push_back(original);
    files.push_back(copy);
  }

  // The skip comes after the loop, so the structural checks still run on machines without
  // LibreOffice.
  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto out = folder.path("csv");
  // Comma-separated, double quotes, UTF-8.
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv:Text - txt - csv (StarCalc):44,34,76", out, files));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    // Files are matched by index, so original i and copy i come from the same row.
    EXPECT_EQ(readAll(out / ("original" + std::to_string(i) + ".csv")), all[i].originalShows);
    EXPECT_EQ(readAll(out / ("copy" + std::to_string(i) + ".csv")), all[i].copyShows);
  }
}

// The location of a link into the workbook names the sheet quoted, and LibreOffice
// may write the name percent-encoded; either way the link follows the sheet's new name.
TEST(SpelledValuesCopy, LinksToARenamedSheetFollowItsNewName) {
  // The same location, written once with a space and once with "%20".
  const std::vector<std::string> locations = {"'Anna Berg'!A1", "'Anna%20Berg'!A1"};
  ScratchFolder folder;
  for (std::size_t i = 0; i < locations.size(); ++i) {
    SCOPED_TRACE(locations[i]);
    // The second sheet is named after the chosen name, so the copy has to rename it. The first
    // sheet's hyperlink points at it by location.
    auto parts = workbookParts(
        {{"Summary", "<row r=\"1\">" + text("A1", "Go") + "</row>",
          "<hyperlinks><hyperlink ref=\"A1\" location=\"" + locations[i] + "\" display=\"Go\"/></hyperlinks>"},
         {"Anna Berg", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"}});
    const auto original = folder.zip("original" + std::to_string(i) + ".xlsx", parts);
    const auto document = analyzedWorkbook(original, {kName});
    const auto copy = folder.path("copy" + std::to_string(i) + ".xlsx");
    ASSERT_NO_THROW(Spreadsheet::redact(document, document.allFindings(), copy));
    EXPECT_EQ(partsHoldingValues(copy, {kName.value}), std::vector<std::string>{});
    const auto sheets = Spreadsheet::read(copy);
    ASSERT_EQ(sheets.size(), 2u);
    // The renamed sheet is expected to be called "Sheet2".
    EXPECT_EQ(sheets[1].name, "Sheet2");
    const OfficePackage package = OfficePackage::load(copy);
    const auto* sheet = package.part("xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet, nullptr);
    const std::string xml(sheet->begin(), sheet->end());
    // Takes the first location attribute in the first sheet's XML, which holds the one hyperlink.
    static const std::regex location("location=\"([^\"]*)\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(xml, match, location)) << xml;
    // Either spelling is accepted, because XML may write the quote marks as plain apostrophes or
    // as the &apos; entity.
    EXPECT_TRUE(match[1] == "'Sheet2'!A1" || match[1] == "&apos;Sheet2&apos;!A1") << match[1];
  }
}

// A CRM export as LibreOffice saves it from CSV (shared strings throughout): the
// unsubscribe and search columns spell the addresses and names the way links do.
TEST(SpelledValuesCopy, LibreOfficeCrmExportKeepsNoAddressInAnyColumn) {
  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  // 8 given names x 6 family names make 48 rows and 96 values to find.
  const std::vector<std::string> given = {"Anna", "Marco", "Giulia", "Lukas", "Sofia", "Jonas", "Elena", "Pietro"};
  const std::vector<std::string> family = {"Berg", "Rossi", "Keller", "Bianchi", "Novak", "Lindqvist"};
  std::string csv = "Name,Email,Unsubscribe,Search,Key,Orders\n";
  std::string expected = csv;
  std::vector<ValueToFind> values;
  // Order counts start at 3 and run to 50. They are not chosen values, so they must survive
  // unchanged.
  int orders = 3;
  for (const std::string& first : given) {
    for (const std::string& last : family) {
      std::string local = QString::fromStdString(first + "." + last).toLower().toStdString();
      const std::string email = local + "@example.com";
      const std::string count = std::to_string(orders++);
      // Each row spells the name as "Anna Berg", "Anna+Berg" and "AnnaBerg", and the address
      // plainly and with "%40". Every spelling must become the right placeholder.
      csv += first + " " + last + "," + email + ",https://news.example/unsubscribe?email=" + local +
             "%40example.com,https://crm.example/search?q=" + first + "+" + last + "," + first + last + "," + count +
             "\n";
      expected += "[NAME],[EMAIL],https://news.example/unsubscribe?email=[EMAIL],https://crm.example/search?q=[NAME],"
                  "[NAME]," + count + "\n";
      values.push_back({QString::fromStdString(first + " " + last).toStdU16String(), DetectionCategory::personName});
      values.push_back({QString::fromStdString(email).toStdU16String(), DetectionCategory::email});
    }
  }
  ScratchFolder folder;
  const auto source = folder.path("crm.csv");
  // The temporary stream is flushed and closed at the end of the statement, before LibreOffice
  // reads the file.
  std::ofstream(source) << csv;
  const auto xlsx = folder.path("xlsx");
  // LibreOffice converts the CSV to xlsx, so the workbook is laid out the way LibreOffice saves
  // it.
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "xlsx", xlsx, {source}));
  const auto original = xlsx / "crm.xlsx";
  ASSERT_TRUE(std::filesystem::exists(original));
  // Confirms that the export stores its text as shared strings, the case this test covers.
  ASSERT_NE(OfficePackage::load(original).part("xl/sharedStrings.xml"), nullptr);

  const auto document = analyzedWorkbook(original, values);
  const auto copy = folder.path("crm-copy.xlsx");
  ASSERT_NO_THROW(Spreadsheet::redact(document, document.allFindings(), copy));
  EXPECT_EQ(partsHoldingValues(copy, valuesOf(values)), std::vector<std::string>{});

  const auto out = folder.path("csv");
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv", out, {original, copy}));
  // The original must round-trip to the very CSV it came from, which shows the conversion itself
  // changes nothing.
  EXPECT_EQ(readAll(out / "crm.csv"), csv);
  EXPECT_EQ(readAll(out / "crm-copy.csv"), expected);
}

}  // namespace
}  // namespace velquin
