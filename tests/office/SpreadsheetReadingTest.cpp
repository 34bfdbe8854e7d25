// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/SpreadsheetReading.h"

#include <gtest/gtest.h>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlDocument.h"
#include "support/WorkbookParts.h"

namespace velquin {
namespace {

using namespace testing_support;
using Spreadsheet::SheetText;

// Returns the error case of a read that throws. A read that succeeds marks the test failed, and
// the unsupportedType returned then matches no expected case here.
AnalysisError::Case readError(const std::filesystem::path& path) {
  try {
    Spreadsheet::read(path);
  } catch (const AnalysisError& error) {
    return error.errorCase();
  }
  ADD_FAILURE() << "read succeeded";
  return AnalysisError::Case::unsupportedType;
}

// Accepted: surrounding spaces, tabs and U+3000, a leading +, and -0. Refused: any negative,
// decimals, a bare sign or blank, a newline or carriage return at either end, hex, fullwidth
// digits, and anything above INT64_MAX. INT64_MAX itself is still accepted.
TEST(SpreadsheetReading, SharedStringIndex) {
  struct Case {
    const char16_t* stored;
    std::optional<std::int64_t> index;
  } cases[] = {
      {u"2", 2},
      {u" 2 ", 2},
      {u"\t2\u3000", 2},
      {u"+2", 2},
      {u"-0", 0},
      {u"-1", std::nullopt},
      {u"3.0", std::nullopt},
      {u"", std::nullopt},
      {u"+", std::nullopt},
      {u" ", std::nullopt},
      {u"\n2", std::nullopt},
      {u"2\r", std::nullopt},
      {u"0x2", std::nullopt},
      {u"\uFF12", std::nullopt},
      {u"9223372036854775807", INT64_MAX},
      {u"9223372036854775808", std::nullopt},
      {u"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Spreadsheet::sharedStringIndex(QString::fromUtf16(c.stored)), c.index)
        << QString::fromUtf16(c.stored).toStdString();
  }
}

// Shared index 3 is past the three strings and 1.0 is not an index, so both read empty. An
// inlineStr cell reads only its <is> runs, an error cell reads empty, a boolean reads its raw 1, a
// str cell reads its cached value, and four UTF-8 bytes become a surrogate pair.
TEST(SpreadsheetReading, CellTextByType) {
  const std::vector<QString> shared = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("  ")};
  struct Case {
    const char* cell;
    const char16_t* text;
  } cases[] = {
      {"<c t=\"s\"><v>1</v></c>", u"one"},
      {"<c t=\"s\"><v> 1 </v></c>", u"one"},
      {"<c t=\"s\"><v>2</v></c>", u"  "},
      {"<c t=\"s\"><v>3</v></c>", u""},
      {"<c t=\"s\"><v>1.0</v></c>", u""},
      {"<c t=\"s\"/>", u""},
      {"<c t=\"inlineStr\"><is><r><t>a</t></r><r><t xml:space=\"preserve\"> b</t></r></is></c>", u"a b"},
      {"<c t=\"inlineStr\"><v>x</v></c>", u""},
      {"<c t=\"e\"><v>#DIV/0!</v></c>", u""},
      {"<c><f>A1*2</f><v>3.5</v></c>", u"3.5"},
      {"<c t=\"b\"><v>1</v></c>", u"1"},
      {"<c t=\"str\"><f>A1</f><v>cached</v></c>", u"cached"},
      {"<c s=\"4\"/>", u""},
      {"<c><v>\xF0\x9F\x98\x80</v></c>", u"\U0001F600"},
  };
  for (const auto& c : cases) {
    // keepWhitespace keeps the space around the shared index and the leading space of the
    // xml:space="preserve" run.
    auto doc = XmlDocument::parse(c.cell, XmlParseMode::keepWhitespace);
    ASSERT_TRUE(doc) << c.cell;
    EXPECT_EQ(Spreadsheet::cellText(doc->root(), shared), QString::fromUtf16(c.text)) << c.cell;
  }
}

// Cells are joined by tabs and rows by newlines, and each cell's UTF-16 span is recorded as
// {start, end}. In the second case the empty <c/> still gets {1, 1} and empty rows add only their
// newline. In the third, r="D1" adds no columns for B and C, and the emoji spans 2 to 4.
TEST(SpreadsheetReading, SheetTextJoinsCellsAndRowsAndRecordsRanges) {
  struct Case {
    const char* sheetData;
    const char16_t* text;
    std::vector<Utf16Range> cells;
  } cases[] = {
      {"<row><c t=\"inlineStr\"><is><t>a</t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"
       "<row><c><v>c</v></c><c><v>d</v></c></row>",
       u"a\tb\nc\td", {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
      {"<row/><row><c/><c><v>x</v></c></row><row/>", u"\n\tx\n", {{1, 1}, {2, 3}}},
      {"<row><c r=\"A1\"><v>1</v></c><c r=\"D1\"><v>\xF0\x9F\x98\x80</v></c><c><v>z</v></c></row>",
       u"1\t\U0001F600\tz", {{0, 1}, {2, 4}, {5, 6}}},
  };
  for (const auto& c : cases) {
    const SheetText sheet = Spreadsheet::sheetText(worksheetXml(c.sheetData), QStringLiteral("S"), {});
    EXPECT_EQ(sheet.text, QString::fromUtf16(c.text)) << c.sheetData;
    EXPECT_EQ(sheet.cells, c.cells) << c.sheetData;
  }
  // A worksheet without sheetData gives no text and no spans.
  const SheetText empty = Spreadsheet::sheetText("<worksheet/>", QStringLiteral("S"), {});
  EXPECT_TRUE(empty.text.isEmpty());
  EXPECT_TRUE(empty.cells.empty());
}

// Headers and footers follow the cells, one line each in the order odd, even, first, with the
// header before the footer, and each gets its own span. &L, &C and &R separate sections with a
// tab. Font, size and colour codes drop out, as do the page, count, date and time fields, and &&
// stays one &. Trace: after "1\n" the first header starts at 2 and holds 15 + 1 + 9 = 25 units,
// ending at 27.
TEST(SpreadsheetReading, HeadersAndFootersFollowTheCellsAsTheyShow) {
  struct Case {
    const char* sheetData;
    const char* headerFooter;
    const char16_t* text;
    std::vector<Utf16Range> cells;
  } cases[] = {
      {"<row><c><v>1</v></c></row>",
       "<headerFooter differentOddEven=\"1\" differentFirst=\"1\">"
       "<oddHeader>&amp;L&amp;\"Arial,Bold\"ann@example.org&amp;RPage &amp;P of &amp;N</oddHeader>"
       "<oddFooter>&amp;CIT60 X054 2811 1010 0000 0123 456</oddFooter>"
       "<evenHeader>&amp;14&amp;KFF0000Anna &amp;&amp; Bo</evenHeader><evenFooter>&amp;D &amp;T</evenFooter>"
       "<firstHeader>&amp;K04+000Anna Rossi</firstHeader><firstFooter>x</firstFooter></headerFooter>",
       u"1\nann@example.org\tPage  of \nIT60 X054 2811 1010 0000 0123 456\nAnna & Bo\n \nAnna Rossi\nx",
       {{0, 1}, {2, 27}, {28, 61}, {62, 71}, {72, 73}, {74, 84}, {85, 86}}},
      {"", "<headerFooter><oddFooter>&amp;Lleft&amp;Cmid&amp;R</oddFooter></headerFooter>", u"left\tmid",
       {{0, 8}}},
      {"<row><c><v>2</v></c></row>", "<headerFooter/>", u"2", {{0, 1}}},
  };
  for (const auto& c : cases) {
    const SheetText sheet = Spreadsheet::sheetText(worksheetXml(c.sheetData, c.headerFooter), QStringLiteral("S"), {});
    EXPECT_EQ(sheet.text, QString::fromUtf16(c.text)) << c.headerFooter;
    EXPECT_EQ(sheet.cells, c.cells) << c.headerFooter;
  }
}

// A formula cell reads its literals after its value whenever the value is missing,
// empty or stale, literals joined as the formula joins them.
TEST(SpreadsheetReading, FormulaCellsReadTheirLiteralsWhenTheValueMissesThem) {
  // The two str cells that join with & read only their cached value. The IF and HYPERLINK cells
  // read their value, then each literal in order, separated by spaces, and the stale 0 is likewise
  // followed by its literal. Doubled quotes read as one. Quoted sheet names and structured
  // references give no literal. SUM reads empty, and the #DIV/0! value drops while its literal x
  // stays.
  struct Case {
    const char* cell;
    const char16_t* text;
  } cases[] = {
      {"<c><f>\"Pay to IT60 X054 2811 1010 0000 0123 456\"</f></c>", u"Pay to IT60 X054 2811 1010 0000 0123 456"},
      {"<c><f>\"jane.doe@example.com\"</f><v></v></c>", u"jane.doe@example.com"},
      {"<c><f>\"Stale jane.doe@example.com\"</f><v>0</v></c>", u"0 Stale jane.doe@example.com"},
      {"<c t=\"str\"><f>\"Pay to \"&amp;A1</f><v>Pay to 7</v></c>", u"Pay to 7"},
      {"<c t=\"str\"><f>\"\"\"Ann\"\" said \"&amp;LEN(\"x\")</f><v>\"Ann\" said 1</v></c>", u"\"Ann\" said 1"},
      {"<c><f>CONCATENATE(\"ann\",\"@example.org\")</f></c>", u"ann@example.org"},
      {"<c><f>_xlfn.CONCAT(\"ann\", \"@example.org\")</f></c>", u"ann@example.org"},
      {"<c><f>\"IT60 X054 2811 \" &amp; \"1010 0000 0123 456\"</f></c>", u"IT60 X054 2811 1010 0000 0123 456"},
      {"<c><f>_xlfn.TEXTJOIN(\"@\",TRUE,\"dave.green\",\"example.org\")</f></c>", u"@ dave.green@example.org"},
      {"<c t=\"str\"><f>IF(B1=\"Bob\",\"bob.smith@example.org\",\"none\")</f><v>none</v></c>",
       u"none Bob bob.smith@example.org none"},
      {"<c t=\"str\"><f>HYPERLINK(\"mailto:carol@example.net\",\"write\")</f><v>write</v></c>",
       u"write mailto:carol@example.net write"},
      {"<c><f>\"He said \"\"hi\"\"\"</f></c>", u"He said \"hi\""},
      {"<c><f>'O''Brien \"x\"'!A1&amp;\"y\"</f></c>", u"y"},
      {"<c><f>Table1[[#This Row],['[Col\"x]]&amp;\"y\"</f></c>", u"y"},
      {"<c><f>SUM(A1:A3)</f></c>", u""},
      {"<c t=\"e\"><f>\"x\"/0</f><v>#DIV/0!</v></c>", u"x"},
      {"<c><f t=\"shared\" si=\"0\"/></c>", u""},
  };
  for (const auto& c : cases) {
    auto doc = XmlDocument::parse(c.cell, XmlParseMode::keepWhitespace);
    ASSERT_TRUE(doc) << c.cell;
    // No shared strings are given, and none of these cells asks for one.
    EXPECT_EQ(Spreadsheet::cellText(doc->root(), {}), QString::fromUtf16(c.text)) << c.cell;
  }
}

// Three sheets, the last two unnamed. The third shared string holds a phonetic run, which drops
// out and leaves x. Spans count from 0 in each sheet: the first cell takes 27 units, the tab 1,
// and a & b (decoded from &amp;) spans 28 to 33. The third sheet has no cells, so its text is just
// Data.
TEST(SpreadsheetReading, ReadsSheetsInOrderWithNamesAndSharedStrings) {
  ScratchFolder folder;
  auto parts = workbookParts(
      {{"Data", "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"},
       {std::nullopt, "<row><c t=\"s\"><v>2</v></c></row>"},
       {std::nullopt, ""}},
      std::vector<std::string>{"IT60X0542811101000000123456", "a &amp; b",
                               "</t><rPh sb=\"0\" eb=\"1\"><t>ふり</t></rPh><t>x"});
  auto sheets = Spreadsheet::read(folder.zip("w.xlsx", parts));
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0], (SheetText{"Data", "IT60X0542811101000000123456\ta & b", {{0, 27}, {28, 33}}}));
  EXPECT_EQ(sheets[1], (SheetText{"Sheet", "x", {{0, 1}}}));
  EXPECT_EQ(sheets[2], (SheetText{"Sheet", "Data", {{0, 4}}})) << "the last page ends with the sheet names";
  EXPECT_EQ(Spreadsheet::read(folder.path("w.xlsx")), sheets) << "reading is deterministic";
}

// With no package relationships the workbook is still found at xl/workbook.xml. With them, targets
// spelled xl/Workbook.xml and Worksheets/SHEET1.xml still reach the stored lower-case parts. Both
// texts end with a newline and the sheet name A.
TEST(SpreadsheetReading, WorkbookFoundThroughFallbackNameOrCaseInsensitively) {
  ScratchFolder folder;
  auto parts = workbookParts({{"A", "<row><c><v>1</v></c></row>"}});
  *findPart(parts, "_rels/.rels") = relationshipsXml({});
  EXPECT_EQ(Spreadsheet::read(folder.zip("fallback.xlsx", parts)).at(0).text, "1\nA");

  auto mixed = workbookParts({{"A", "<row><c><v>2</v></c></row>"}});
  *findPart(mixed, "_rels/.rels") = relationshipsXml({{"rId1", kRelTypes + "officeDocument", "xl/Workbook.xml"}});
  *findPart(mixed, "xl/_rels/workbook.xml.rels") =
      relationshipsXml({{"rId1", kRelTypes + "worksheet", "Worksheets/SHEET1.xml"}});
  EXPECT_EQ(Spreadsheet::read(folder.zip("case.xlsx", mixed)).at(0).text, "2\nA");
}

// Cells of a workbook whose shared strings cannot be read would read empty: such a
// file is refused instead. Entities of XML itself read as their characters.
TEST(SpreadsheetReading, SharedStringsMissingReadAsEmptyAndBrokenOnesRefuseTheFile) {
  // The shared string uses the five predefined entities and a decimal and a hex character
  // reference, all read as characters. A truncated sst then makes the file unreadable. With the
  // part removed, the shared-string cell reads empty but keeps its tab before 7.
  ScratchFolder folder;
  auto parts = workbookParts({{"A", "<row><c t=\"s\"><v>0</v></c><c><v>7</v></c></row>"}},
                             std::vector<std::string>{"a &amp; b &lt;&#233;&#x20AC;&gt; &quot;&apos;"});
  EXPECT_EQ(Spreadsheet::read(folder.zip("entities.xlsx", parts)).at(0).text, u"a & b <\u00E9\u20AC> \"'\t7\nA");
  *findPart(parts, "xl/sharedStrings.xml") = "<sst><si><t>hello</t>";
  try {
    Spreadsheet::read(folder.zip("broken.xlsx", parts));
    ADD_FAILURE() << "broken shared strings are read";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
  }
  std::erase_if(parts, [](const auto& p) { return p.first == "xl/sharedStrings.xml"; });
  EXPECT_EQ(Spreadsheet::read(folder.zip("missing.xlsx", parts)).at(0).text, "\t7\nA");
}

// Each case starts from a fresh one-sheet workbook and breaks one part. A missing or malformed
// workbook, a DOCTYPE, a missing or malformed worksheet, a file that is not a zip and a path that
// does not exist are unreadable. A workbook that lists no worksheet, or a sheet without a
// relationship id, gives noPages.
TEST(SpreadsheetReading, Failures) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::function<void(NamedParts&)> change;
    AnalysisError::Case expected;
  };
  // Lists only chartsheet and macrosheet relationships, so no worksheet target remains.
  const std::string chartsOnly = relationshipsXml({{"rId1", kRelTypes + "chartsheet", "chartsheets/sheet1.xml"},
                                                   {"rId2", kRelTypes + "xlMacrosheet", "macrosheets/sheet1.xml"}});
  const Case cases[] = {
      {"no workbook", [](NamedParts& p) {
         *findPart(p, "_rels/.rels") = relationshipsXml({});
         std::erase_if(p, [](const auto& e) { return e.first == "xl/workbook.xml"; });
       }, AnalysisError::Case::unreadable},
      {"workbook not well-formed", [](NamedParts& p) { *findPart(p, "xl/workbook.xml") = "<workbook>"; },
       AnalysisError::Case::unreadable},
      {"workbook with a DOCTYPE", [](NamedParts& p) { *findPart(p, "xl/workbook.xml") = "<!DOCTYPE workbook><workbook/>"; },
       AnalysisError::Case::unreadable},
      {"no sheets element", [](NamedParts& p) { *findPart(p, "xl/workbook.xml") = "<workbook/>"; },
       AnalysisError::Case::noPages},
      {"only chart and macro sheets", [&](NamedParts& p) { *findPart(p, "xl/_rels/workbook.xml.rels") = chartsOnly; },
       AnalysisError::Case::noPages},
      {"sheet without relationship id", [](NamedParts& p) {
         *findPart(p, "xl/workbook.xml") = "<workbook><sheets><sheet name=\"A\" id=\"rId1\"/></sheets></workbook>";
       }, AnalysisError::Case::noPages},
      {"worksheet missing", [](NamedParts& p) {
         std::erase_if(p, [](const auto& e) { return e.first == "xl/worksheets/sheet1.xml"; });
       }, AnalysisError::Case::unreadable},
      {"worksheet not well-formed", [](NamedParts& p) { *findPart(p, "xl/worksheets/sheet1.xml") = "<worksheet>"; },
       AnalysisError::Case::unreadable},
  };
  for (const auto& c : cases) {
    auto parts = workbookParts({{"A", "<row><c><v>1</v></c></row>"}});
    c.change(parts);
    EXPECT_EQ(readError(folder.zip("f.xlsx", parts)), c.expected) << c.name;
  }
  writeFile(folder.path("not-a-zip.xlsx"), "just text");
  EXPECT_EQ(readError(folder.path("not-a-zip.xlsx")), AnalysisError::Case::unreadable);
  EXPECT_EQ(readError(folder.path("does-not-exist.xlsx")), AnalysisError::Case::unreadable);
}

// Of the entries added, only the two files under xl/media/ count. The folder entry and the image
// under xl/drawings/media do not, whatever their contents. A file that is not a zip, or a missing
// one, counts 0 instead of throwing.
TEST(SpreadsheetReading, ImageCountCountsMediaEntriesWithoutReadingThem) {
  ScratchFolder folder;
  auto parts = workbookParts({{"A", ""}});
  parts.push_back({"xl/media/", ""});
  parts.push_back({"xl/media/image1.png", "unused picture"});
  parts.push_back({"xl/media/image2.emf", "x"});
  parts.push_back({"xl/drawings/media/image3.png", "x"});
  EXPECT_EQ(Spreadsheet::imageCount(folder.zip("m.xlsx", parts)), 2);
  writeFile(folder.path("text.xlsx"), "not a zip");
  EXPECT_EQ(Spreadsheet::imageCount(folder.path("text.xlsx")), 0);
  EXPECT_EQ(Spreadsheet::imageCount(folder.path("missing.xlsx")), 0);
}

}  // namespace
}  // namespace velquin
