// SPDX-License-Identifier: GPL-3.0-or-later
// Office files as their writers make them (openpyxl, python-docx, and by hand where
// those cannot), each analysed and copied with every planted value chosen: the
// review shows every value, no part of the copy holds one, and LibreOffice, opening
// every copy in one start and recalculating its formulas, shows none and no formula
// error. Files a reader's limit stops are refused with their own message.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <map>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/SpreadsheetReading.h"
#include "library/documents/TypeIdentifier.h"
#include "library/office/WordDocument.h"
#include "library/redaction/Redactor.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/DebianWorkbooks.h"
#include "tests/office/support/WorkbookParts.h"
#include "tests/redaction/LibreOfficeRecalculation.h"

namespace velquin {
namespace {

using namespace testing_support;

// Writes, into the folder it is given, the workbooks openpyxl can make, a gzip
// stream, and a docx and an odt whose text node is 11 MB long.
const char* const kWriters = R"PY(
import gzip, sys, zipfile, docx, openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
out = sys.argv[1]

w = openpyxl.Workbook(); s = w.active; s.title = "Data"
s["B1"] = "Bob"
s["A1"] = '="Pay to IT60 X054 2811 1010 0000 0123 456"'
s["A2"] = '=CONCATENATE("Mail ","jane.doe@example.com")'
s["A3"] = '=IF(B1="Bob","bob.smith@example.org","none")'
s["A4"] = '=HYPERLINK("mailto:carol.white@example.net","write")'
s["A5"] = '="GB82 WEST "&"1234 5698 7654 32"'
s["A6"] = '=_xlfn.TEXTJOIN("@",TRUE,"dave.green","example.org")'
w.save(out + "/formulas.xlsx")

w = openpyxl.Workbook(); s = w.active; s.title = "Summary"
a = w.create_sheet("Anna Rossi"); m = w.create_sheet("anna.rossi@example.org")
a["A1"] = "Anna Rossi"; a["B1"] = 42; a["B2"] = 8
m["A1"] = "anna.rossi@example.org"; m["B1"] = 5
s["A1"] = "='Anna Rossi'!B1+1"
s["A2"] = "='anna.rossi@example.org'!B1*2"
s["A3"] = "=SUM(Total)"
w.defined_names.append(DefinedName("Total", attr_text="'Anna Rossi'!$B$1:$B$2"))
c = BarChart(); c.add_data(Reference(a, min_col=2, min_row=1, max_row=2)); s.add_chart(c, "D2")
w.save(out + "/sheets.xlsx")

w = openpyxl.Workbook(); s = w.active; s.title = "Totals"
e = w.create_sheet("Elena Fontana"); z = w.create_sheet("Zed")
e["A1"] = 7; z["A1"] = 3
s["A1"] = "='Elena Fontana'!A1+Zed!A1"
w.save(out + "/names-only.xlsx")

w = openpyxl.Workbook(); s = w.active; s.title = "Report"
s["A1"] = "Amount"; s["A2"] = 3; s["A3"] = 4
v = DataValidation(type="list", formula1='"Luca Bianchi,Other"', promptTitle="Owner",
                   prompt="Ask luca.bianchi@example.com", showInputMessage=True)
s.add_data_validation(v); v.add("B2")
c = BarChart(); c.title = "Paid to Marta Verdi"; c.y_axis.title = "marta.verdi@example.com"
c.add_data(Reference(s, min_col=1, min_row=1, max_row=3), titles_from_data=True); s.add_chart(c, "D2")
w.defined_names.append(DefinedName("Boss", attr_text='"Paolo Neri"'))
w.save(out + "/outside.xlsx")

d = docx.Document(); d.add_paragraph("Send to rita.moro@example.com"); d.save(out + "/plain.docx"); d.save(out + "/embedded.docx")
with zipfile.ZipFile(out + "/embedded.docx", "a") as z:
    z.writestr("word/embeddings/oleObject1.bin", b"\xD0\xCF\x11\xE0" + b"\0" * 60)

open(out + "/blob.gz", "wb").write(gzip.compress(b"Quinto Sala IT60 X054 2811 1010 0000 0123 456"))

huge = "x" * (11 << 20) + " rosa.rossi@example.com"
d = docx.Document(); d.add_paragraph(huge); d.save(out + "/huge.docx")
with zipfile.ZipFile(out + "/huge.odt", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
    z.writestr("content.xml", '<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>'
               '<text:p>' + huge + '</text:p></office:text></office:body></office:document-content>')
)PY";

// Start of an Override element of [Content_Types].xml.
const std::string kContentTypeOverride = "<Override PartName=\"/";

// Dereferences findPart's result, so parts must already hold [Content_Types].xml; the override
// goes just before the last "</Types>".
void addOverride(NamedParts& parts, const std::string& part, const std::string& type) {
  std::string& types = *findPart(parts, "[Content_Types].xml");
  types.insert(types.rfind("</Types>"), kContentTypeOverride + part + "\" ContentType=\"" + type + "\"/>");
}

// When the relationships part is missing, an empty one is made first; the new relationship goes
// before the last "</Relationships>", so repeated calls on the same part add to it.
void addRelationship(NamedParts& parts, const std::string& rels, const std::string& id, const std::string& type,
                     const std::string& target) {
  std::string* existing = findPart(parts, rels);
  if (existing == nullptr) {
    parts.push_back({rels, relationshipsXml({})});
    // Taken after push_back, so the pointer refers to the element just added.
    existing = &parts.back().second;
  }
  existing->insert(existing->rfind("</Relationships>"),
                   "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>");
}

// Stale, empty, array and shared formulas, as other writers store them.
NamedParts formulaCells() {
  // A1 is a string formula with a stale cached 0. A2 is an array formula with an empty value. A3
  // is a shared formula over A3:A4, and A4 holds only si="0", so A4's formula text lives only in
  // A3. A5 splits the IBAN over two literals, so it appears whole only once evaluated. "&amp;" is
  // the XML form of "&".
  return workbookParts({{"Cells",
                         "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"Stale frank.black@example.com\"</f><v>0</v></c></row>"
                         "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2\">\"grace.hall@example.com\"</f><v></v></c></row>"
                         "<row r=\"3\"><c r=\"A3\" t=\"str\"><f t=\"shared\" ref=\"A3:A4\" si=\"0\">"
                         "\"Mail henry.ford@example.com \"&amp;ROW()</f><v>Mail henry.ford@example.com 3</v></c></row>"
                         "<row r=\"4\"><c r=\"A4\" t=\"str\"><f t=\"shared\" si=\"0\"/><v>Mail henry.ford@example.com 4</v></c></row>"
                         "<row r=\"5\"><c r=\"A5\" t=\"str\"><f>\"IT60 X054 2811 \"&amp;\"1010 0000 0123 456\"</f><v></v></c></row>"}});
}

// Values a sheet shows in a custom view's header, a pivot cache's items and a
// drawing's text box whose runs split the value.
NamedParts valuesOutsideCells() {
  // A custom view's header for the centre section, a text box whose two runs split "Olga Ferri" so
  // no single a:t holds it, and a pivot cache item that the workbook's relationships point to,
  // with no pivot table.
  auto parts = workbookParts(
      {{"Views", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
        "<customSheetViews><customSheetView guid=\"{11111111-2222-3333-4444-555555555555}\"><headerFooter>"
        "<oddHeader>&amp;CIvo Rossetti</oddHeader></headerFooter></customSheetView></customSheetViews>"
        "<drawing r:id=\"rIdDrawing\"/>"}});
  parts.push_back({"xl/drawings/drawing1.xml",
                   kXmlDecl +
                       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor>"
                       "<xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
                       "<xdr:to><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
                       "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>"
                       "<xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
                       "<xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Call Olga </a:t></a:r><a:r><a:rPr b=\"1\"/>"
                       "<a:t>Ferri today</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>"});
  addOverride(parts, "xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml");
  addRelationship(parts, "xl/worksheets/_rels/sheet1.xml.rels", "rIdDrawing", kRelTypes + "drawing",
                  "../drawings/drawing1.xml");
  parts.push_back({"xl/pivotCache/pivotCacheDefinition1.xml",
                   kXmlDecl + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" recordCount=\"0\">"
                       "<cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:A1\" sheet=\"Views\"/></cacheSource>"
                       "<cacheFields count=\"1\"><cacheField name=\"Who\" numFmtId=\"0\"><sharedItems count=\"1\">"
                       "<s v=\"Nora Conti\"/></sharedItems></cacheField></cacheFields></pivotCacheDefinition>"});
  addOverride(parts, "xl/pivotCache/pivotCacheDefinition1.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml");
  addRelationship(parts, "xl/_rels/workbook.xml.rels", "rIdPivot", kRelTypes + "pivotCacheDefinition",
                  "pivotCache/pivotCacheDefinition1.xml");
  return parts;
}

// Values a workbook keeps in parts beside its sheets: a slicer's and a timeline's
// captions, a rich value (as a linked data type's card shows it), an external
// link's cached cell and a chartEx chart's category and series name.
NamedParts valuesInSidePartsOfTheWorkbook() {
  // The workbook relationships point to the external link and the rich values, and the sheet's
  // point to the slicer and the timeline; the chartEx part gets only a content-type override.
  auto parts = workbookParts({{"Side", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
  const std::string x14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
  const std::string x15 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
  const std::string cx = "http://schemas.microsoft.com/office/drawing/2014/chartex";
  const std::string msRels = "http://schemas.microsoft.com/office/";
  std::string& workbook = *findPart(parts, "xl/workbook.xml");
  // Adding 9, the length of "</sheets>", puts externalReferences just after the sheets list.
  workbook.insert(workbook.find("</sheets>") + 9,
                  "<externalReferences><externalReference r:id=\"rIdLink\"/></externalReferences>");
  const struct {
    std::string name, type, relationship, xml;
  } sideParts[] = {
      {"slicers/slicer1.xml", "application/vnd.ms-excel.slicer+xml", msRels + "2007/relationships/slicer",
       "<slicers xmlns=\"" + x14 + "\"><slicer name=\"Owner\" cache=\"Slicer_Owner\" "
       "caption=\"Owner Ugo Marchi\" rowHeight=\"241300\"/></slicers>"},
      {"timelines/timeline1.xml", "application/vnd.ms-excel.timeline+xml", msRels + "2011/relationships/timeline",
       "<timelines xmlns=\"" + x15 + "\"><timeline name=\"Date\" cache=\"NativeTimeline_Date\" "
       "caption=\"Dates of Vera Galli\" level=\"2\" selectionLevel=\"2\"/></timelines>"},
      {"richData/rdrichvalue.xml", "application/vnd.ms-excel.rdrichvalue+xml",
       msRels + "2017/06/relationships/rdRichValue",
       "<rvData xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\" count=\"1\">"
       "<rv s=\"0\"><v>Walter Longo</v><v>5</v></rv></rvData>"},
      {"externalLinks/externalLink1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
       kRelTypes + "externalLink",
       "<externalLink xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><externalBook r:id=\"rIdBook\">"
       "<sheetNames><sheetName val=\"Ext\"/></sheetNames><sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\">"
       "<cell r=\"A1\" t=\"str\"><v>Tina Ruggeri</v></cell></row></sheetData></sheetDataSet></externalBook>"
       "</externalLink>"},
      {"charts/chartEx1.xml", "application/vnd.ms-office.chartex+xml", msRels + "2014/relationships/chartEx",
       "<cx:chartSpace xmlns:cx=\"" + cx + "\"><cx:chartData><cx:data id=\"0\"><cx:strDim type=\"cat\">"
       "<cx:f>Side!$A$1</cx:f><cx:lvl ptCount=\"1\"><cx:pt idx=\"0\">Xenia Pozzi</cx:pt></cx:lvl></cx:strDim>"
       "</cx:data></cx:chartData><cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"treemap\">"
       "<cx:tx><cx:txData><cx:f/><cx:v>Yuri Caputo</cx:v></cx:txData></cx:tx><cx:dataId val=\"0\"/></cx:series>"
       "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>"},
  };
  for (const auto& part : sideParts) {
    parts.push_back({"xl/" + part.name, kXmlDecl + part.xml});
    addOverride(parts, "xl/" + part.name, part.type);
  }
  addRelationship(parts, "xl/_rels/workbook.xml.rels", "rIdLink", kRelTypes + "externalLink",
                  "externalLinks/externalLink1.xml");
  addRelationship(parts, "xl/_rels/workbook.xml.rels", "rIdRich", msRels + "2017/06/relationships/rdRichValue",
                  "richData/rdrichvalue.xml");
  addRelationship(parts, "xl/worksheets/_rels/sheet1.xml.rels", "rIdSlicer", msRels + "2007/relationships/slicer",
                  "../slicers/slicer1.xml");
  addRelationship(parts, "xl/worksheets/_rels/sheet1.xml.rels", "rIdTimeline",
                  msRels + "2011/relationships/timeline", "../timelines/timeline1.xml");
  // The fourth field "External" marks the link to other.xlsx as a file outside the package.
  parts.push_back({"xl/externalLinks/_rels/externalLink1.xml.rels",
                   relationshipsXml({{"rIdBook", kRelTypes + "externalLinkPath", "other.xlsx", "External"}})});
  return parts;
}

NamedParts embeddedObject() {
  auto parts = workbookParts({{"Object",
                               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Pietro Gallo</t></is></c></row>",
                               "<oleObjects><oleObject progId=\"Excel.Sheet.12\" shapeId=\"1025\" r:id=\"rIdOle\"/></oleObjects>"}});
  // The name is written as each character followed by a zero byte, so a search of the raw bytes
  // for its UTF-8 form does not see it; the case expects the part removed with the note "embedded
  // files removed".
  std::string object("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  for (const char c : std::string("Pietro Gallo")) object += std::string{c, '\0'};
  parts.push_back({"xl/embeddings/oleObject1.bin", object + std::string(488, '\0')});
  addRelationship(parts, "xl/worksheets/_rels/sheet1.xml.rels", "rIdOle", kRelTypes + "oleObject",
                  "../embeddings/oleObject1.bin");
  return parts;
}

NamedParts dataModel() {
  auto parts = workbookParts({{"Data", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Sara Villa</t></is></c></row>"}});
  // The name lies in plain text in a part linked by a powerPivotData relationship; the case
  // expects "data model removed".
  parts.push_back({"xl/model/item.data", "STREAM Sara Villa"});
  addRelationship(parts, "xl/_rels/workbook.xml.rels", "rIdModel",
                  "http://schemas.microsoft.com/office/2007/relationships/powerPivotData", "model/item.data");
  return parts;
}

// The name lies only inside gzip-compressed bytes, in a part with no relationship or override; the
// case expects "compressed parts removed".
NamedParts gzipPart(const std::string& compressed) {
  auto parts = workbookParts({{"Data", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Quinto Sala</t></is></c></row>"}});
  parts.push_back({"xl/custom/blob.bin", compressed});
  return parts;
}

// A workbook in the scratch folder, the planted values that must be reviewed and must leave the
// copy, and the exact notes redaction must give for removed content (none by default).
struct Case {
  std::string file;
  std::vector<std::u16string> values;
  std::vector<std::string> removed = {};
};

// Part bytes are searched as UTF-8, so each value is converted before the search.
std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

class OfficeCopies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    // The script runs once for the whole suite, and path("") passes the folder itself as argv[1].
    // Its result is kept so that each test can skip.
    written_ = runTool("/usr/bin/python3", {"-c", kWriters, QString::fromStdString(folder_->path("").string())});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    // Any failure of the script, such as a missing module, skips each test rather than failing it.
    if (written_.exitCode != 0) GTEST_SKIP() << "openpyxl or python-docx is missing: " << written_.output;
  }

  static ScratchFolder* folder_;
  static ToolResult written_;
};

ScratchFolder* OfficeCopies::folder_ = nullptr;
ToolResult OfficeCopies::written_;

TEST_F(OfficeCopies, EveryValueIsReviewedAndLeavesEveryPartAndRecalculatedCopy) {
  const ScratchFolder& folder = *folder_;
  // These are hand-made workbooks; gzip.xlsx reads blob.gz, so it needs the script's output from
  // SetUpTestSuite.
  folder.zip("formula-cells.xlsx", formulaCells());
  folder.zip("outside-cells.xlsx", valuesOutsideCells());
  folder.zip("side-parts.xlsx", valuesInSidePartsOfTheWorkbook());
  folder.zip("embedded.xlsx", embeddedObject());
  folder.zip("gzip.xlsx", gzipPart(readAll(folder.path("blob.gz"))));
  folder.zip("model.xlsx", dataModel());
  const Case cases[] = {
      {"formulas.xlsx",
       {u"IT60 X054 2811 1010 0000 0123 456", u"jane.doe@example.com", u"bob.smith@example.org",
        u"carol.white@example.net", u"GB82 WEST 1234 5698 7654 32", u"dave.green@example.org"}},
      {"formula-cells.xlsx",
       {u"frank.black@example.com", u"grace.hall@example.com", u"henry.ford@example.com",
        u"IT60 X054 2811 1010 0000 0123 456"}},
      {"sheets.xlsx", {u"Anna Rossi", u"anna.rossi@example.org"}},
      {"names-only.xlsx", {u"Elena Fontana", u"Zed"}},
      {"outside.xlsx",
       {u"Luca Bianchi", u"luca.bianchi@example.com", u"Marta Verdi", u"marta.verdi@example.com", u"Paolo Neri"}},
      {"outside-cells.xlsx", {u"Ivo Rossetti", u"Olga Ferri", u"Nora Conti"}},
      {"side-parts.xlsx",
       {u"Ugo Marchi", u"Vera Galli", u"Walter Longo", u"Tina Ruggeri", u"Xenia Pozzi", u"Yuri Caputo"}},
      {"embedded.xlsx", {u"Pietro Gallo"}, {"embedded files removed"}},
      {"gzip.xlsx", {u"Quinto Sala"}, {"compressed parts removed"}},
      {"model.xlsx", {u"Sara Villa"}, {"data model removed"}},
  };
  std::vector<std::filesystem::path> copies;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<ValueToFind> values;
    // Each value is marked as a custom term, so the check does not depend on detection finding it.
    for (const auto& value : c.values) values.push_back({value, DetectionCategory::customTerm});
    const AnalyzedDocument document = analyzedWorkbook(folder.path(c.file), values);
    QString review;
    // The texts of all pages joined; each value must show up here, including ones that lie outside
    // cells.
    for (const auto& page : document.pages) review += page.text + u'\n';
    for (const auto& value : c.values) {
      EXPECT_TRUE(review.contains(QString::fromStdU16String(value))) << utf8(value) << " in " << review.toStdString();
    }
    const auto copy = folder.path("copy-" + c.file);
    // Every finding is chosen, and the copy is written next to the originals as "copy-" plus the
    // file name.
    const Spreadsheet::WorkbookCopy result = Spreadsheet::redact(document, document.allFindings(), copy);
    EXPECT_EQ(result.removed, c.removed);
    const OfficePackage package = OfficePackage::load(copy);
    // Each part of the copy is searched as raw bytes, so a value in any part, not only in the
    // sheets, fails the case.
    for (const std::string& name : package.order) {
      const std::string_view bytes = asText(*package.part(name));
      for (const auto& value : c.values) {
        EXPECT_EQ(bytes.find(utf8(value)), std::string_view::npos) << utf8(value) << " in " << name << ": " << bytes;
      }
    }
    EXPECT_TRUE(package.validate().empty());
    copies.push_back(copy);
  }
  // The sheets named after a planted value take the name "Sheet" plus their position.
  const auto pages = Spreadsheet::read(folder.path("copy-sheets.xlsx"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].name, "Sheet2");
  EXPECT_EQ(pages[2].name, "Sheet3");
  const auto renamed = Spreadsheet::read(folder.path("copy-names-only.xlsx"));
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(renamed[1].name, "Sheet2") << "a value found only as a sheet name renames the sheet";
  // "Zed" is three letters and is renamed like the longer names.
  EXPECT_EQ(renamed[2].name, "Sheet3") << "however short it is";

  // Side parts stay in the copy, with their values replaced where they stand.
  const OfficePackage side = OfficePackage::load(folder.path("copy-side-parts.xlsx"));
  for (const char* name : {"xl/slicers/slicer1.xml", "xl/timelines/timeline1.xml", "xl/richData/rdrichvalue.xml",
                           "xl/externalLinks/externalLink1.xml", "xl/charts/chartEx1.xml"}) {
    ASSERT_NE(side.part(name), nullptr) << name << " is kept, its values replaced where they stand";
    EXPECT_NE(asText(*side.part(name)).find("[REDACTED]"), std::string_view::npos) << name;
  }

  // Everything above is checked before this point, so only the LibreOffice checks are skipped when
  // it is missing.
  if (!hasTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto out = folder.path("recalculated");
  // One start of LibreOffice converts every copy; the names checked below show one CSV per sheet,
  // named "copy-", then the file stem, then "-" and the sheet name.
  ASSERT_TRUE(convertRecalculated(folder.path("profile"), "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                  out, copies));
  std::map<std::string, std::string> sheets;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    sheets[entry.path().filename().string()] = readAll(entry.path());
  }
  // A lower bound: each copy gives at least one CSV, and sheets.xlsx and names-only.xlsx give
  // three each.
  EXPECT_GE(sheets.size(), copies.size() + 2) << "every copy opens, each sheet of it";
  for (const auto& [name, csv] : sheets) {
    // Any formula error text in any sheet of any copy fails, as does any planted value of any
    // case.
    for (const char* error : {"#NAME?", "#REF!", "#VALUE!", "Err:", "#N/A"}) {
      EXPECT_EQ(csv.find(error), std::string::npos) << name << ": " << csv;
    }
    for (const Case& c : cases) {
      for (const auto& value : c.values) EXPECT_EQ(csv.find(utf8(value)), std::string::npos) << name << ": " << csv;
    }
  }
  // After the renames, 'Anna Rossi'!B1+1 is 42+1 = 43, the e-mail sheet's B1*2 is 5*2 = 10, and
  // SUM(Total) over B1:B2 is 42+8 = 50.
  EXPECT_EQ(sheets["copy-sheets-Summary.csv"], "43\n10\n50\n") << "cross-sheet formulas follow the renamed sheets";
  // Elena Fontana's A1 plus Zed's A1 is 7+3 = 10.
  EXPECT_EQ(sheets["copy-names-only-Totals.csv"], "10\n");
  EXPECT_EQ(sheets["copy-side-parts-Side.csv"], "1\n") << "the copy keeps its side parts and opens";
  // Each recalculated result shows a placeholder where its planted value stood, Bob stays because
  // it is not planted, and HYPERLINK keeps its text "write".
  EXPECT_EQ(sheets["copy-formulas-Data.csv"],
            "Pay to [REDACTED],Bob\nMail [REDACTED],\n[REDACTED],\nwrite,\n[REDACTED],\n[REDACTED],\n");
}

// A word-processing copy never keeps embedded files, and its note says so.
TEST_F(OfficeCopies, WordCopiesNameTheEmbeddedFilesTheyLeaveOut) {
  // The script wrote the same one-address paragraph into both files, and embedded.docx also has a
  // part under word/embeddings.
  const DocumentAnalyzer analyzer;
  for (const auto& [file, removed] : {std::pair<std::string, std::vector<std::string>>{"plain.docx", {}},
                                      {"embedded.docx", {"embedded files removed"}}}) {
    const AnalyzedDocument document = analyzer.analyzeSynchronously(folder_->path(file));
    ASSERT_EQ(document.allFindings().size(), 1u) << file;
    const RedactionResult result =
        Redactor::writeCopy(document, document.allFindings(), folder_->path("work-" + file));
    EXPECT_EQ(result.removedContent, removed) << file;
    // The copy is loaded again as a docx, and its text must not hold the address.
    EXPECT_FALSE(loadWordDocument(result.outputURL, TypeIdentifier::kDocx).text().contains("rita.moro@example.com"));
  }
}

// A text node past libxml2's 10 MB or a part past the 64 MiB budget stops the read:
// the file is refused as too large, never read in part.
TEST_F(OfficeCopies, PartsALimitStopsRefuseTheFileAsTooLarge) {
  // Each file is one the reader has to stop partway through; every case must throw AnalysisError
  // with tooLarge and its message.
  const ScratchFolder& folder = *folder_;
  // A single shared string of 11 MiB of 'x', followed by an address.
  folder.zip("huge-string.xlsx",
             workbookParts({{"S", "<row><c t=\"s\"><v>0</v></c></row>"}},
                           std::vector<std::string>{std::string(11 << 20, 'x') + " rosa.rossi@example.com"}));
  std::string rows;
  const std::string row = "<row><c t=\"inlineStr\"><is><t>rosa.rossi@example.com</t></is></c></row>";
  while (rows.size() <= (std::size_t{64} << 20)) rows += row;
  // Rows are appended until the sheet is just past 64 MiB.
  folder.zip("huge-sheet.xlsx", workbookParts({{"S", rows}}));
  const std::pair<std::string, std::function<void(const std::filesystem::path&)>> files[] = {
      {"huge.docx", [](const auto& path) { loadWordDocument(path, TypeIdentifier::kDocx); }},
      {"huge.odt", [](const auto& path) { loadWordDocument(path, TypeIdentifier::kOdt); }},
      {"huge-string.xlsx", [](const auto& path) { Spreadsheet::read(path); }},
      {"huge-sheet.xlsx", [](const auto& path) { Spreadsheet::read(path); }},
  };
  for (const auto& [file, read] : files) {
    try {
      read(folder.path(file));
      // Reached only when the read returns normally; any other exception type ends the test with
      // an error.
      ADD_FAILURE() << file << " is read";
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::tooLarge) << file;
      EXPECT_EQ(error.errorDescription(), "The file is too large to read safely");
    }
  }
}

}  // namespace
}  // namespace velquin
