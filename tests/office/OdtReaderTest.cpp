// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocTestFiles.h"
#include "library/office/OdtReader.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

using namespace velquin::testing;

// Wraps body XML and optional automatic styles into an ODT package with odtPackage and reads it
// with readOdt; any OdtError reaches the caller.
RichText readText(const std::string& text, const std::string& styles = {}) {
  const std::string package = odtPackage(text, styles);
  return readOdt(ZipArchive(std::vector<std::uint8_t>(package.begin(), package.end())));
}

// Each case gives a body fragment and the exact UTF-16 text the reader must produce from it,
// labelled by name through SCOPED_TRACE.
TEST(OdtReader, MainStoryAndWhiteSpace) {
  struct Case {
    const char* name;
    std::string text;
    std::u16string expected;
  };
  // In the explicit-space case, text:c="3" gives three spaces, a bare text:s one, and a negative
  // count also one, while text:line-break becomes U+2028. In the table case a covered cell adds
  // nothing, a cell repeated twice gives "x\tx", the empty cell after it adds the trailing tab,
  // and each row ends in \n.
  const Case cases[] = {
      {"white space collapses across elements",
       "<text:p>  a \t\n b<text:span> </text:span> c </text:p><text:h>head</text:h>", u"a b c \nhead\n"},
      {"explicit spaces, tabs and line breaks",
       "<text:p>a<text:s text:c=\"3\"/>b<text:s/><text:tab/>c<text:line-break/>d<text:s text:c=\"-4\"/></text:p>",
       u"a   b \tc\u2028d \n"},
      {"space count is capped", "<text:p><text:s text:c=\"99999999\"/></text:p>", std::u16string(1024, u' ') + u"\n"},
      {"lists without labels",
       "<text:list><text:list-item><text:number>1.</text:number><text:p>one</text:p></text:list-item>"
       "<text:list-item><text:list><text:list-item><text:p>nested</text:p></text:list-item></text:list>"
       "</text:list-item></text:list>",
       u"one\nnested\n"},
      {"skipped content",
       "<text:tracked-changes><text:changed-region><text:deletion><text:p>GONE</text:p></text:deletion>"
       "</text:changed-region></text:tracked-changes>"
       "<text:p>a<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>NOTE</text:p>"
       "</text:note-body></text:note><office:annotation><text:p>COMMENT</text:p></office:annotation>"
       "<text:change text:change-id=\"c\"/><text:soft-page-break/>b<text:bookmark text:name=\"x\"/></text:p>",
       u"ab\n"},
      {"tables, covered cells and sections",
       "<text:section><table:table><table:table-header-rows><table:table-row><table:table-cell><text:p>H</text:p>"
       "</table:table-cell><table:covered-table-cell/></table:table-row></table:table-header-rows>"
       "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"><text:p>x</text:p>"
       "</table:table-cell><table:table-cell/></table:table-row></table:table></text:section>",
       u"H\nx\tx\t\n"},
      {"frames: text boxes give text, images an attachment",
       "<text:p>a<draw:frame><draw:text-box><text:p>BOX</text:p></draw:text-box></draw:frame>"
       "<draw:frame><draw:image/></draw:frame>b</text:p>",
       u"aBOX\n\uFFFCb\n"},
      {"fields keep their shown text", "<text:p>Page <text:page-number>4</text:page-number></text:p>",
       u"Page 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is compared as std::u16string with the u"" literal, so code units such as U+2028
    // and U+FFFC are matched exactly.
    EXPECT_EQ(readText(c.text).text().toStdU16String(), c.expected);
  }
}

// One empty cell repeated a million times is cut to maxOdtRepeatedColumns cells, joined by one tab
// fewer than that; the row still ends in a newline.
TEST(OdtReader, RepeatedColumnsAreCapped) {
  const std::string row =
      "<table:table><table:table-row><table:table-cell table:number-columns-repeated=\"1000000\"/></table:table-row>"
      "</table:table>";
  const QString text = readText(row).text();
  EXPECT_EQ(text.count(u'\t'), maxOdtRepeatedColumns - 1);
  EXPECT_TRUE(text.endsWith(u'\n'));
}

// 5000 rows of 5000 cells of 1000 characters would come to 25 billion characters; the reader must
// refuse with OdtError rather than build that text.
TEST(OdtReader, RepetitionCannotBlowUpTheText) {
  const std::string cell = "<table:table-cell table:number-columns-repeated=\"5000\"><text:p>" +
                           std::string(1000, 'x') + "</text:p></table:table-cell>";
  const std::string table = "<table:table><table:table-row table:number-rows-repeated=\"5000\">" + cell +
                            "</table:table-row></table:table>";
  EXPECT_THROW(readText(table), OdtError);
}

// T1 maps its fo: and style: properties to bold, italic, underline, size and family; T2's
// text:display="none" removes its span's text, so only the single space after it separates
// "styled" and "link".
TEST(OdtReader, AutomaticStylesGiveAttributesAndHideText) {
  const std::string styles =
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\""
      " fo:font-style=\"italic\" fo:font-size=\"15pt\" style:font-name=\"Liberation Serif\""
      " style:text-underline-style=\"solid\"/></style:style>"
      "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties text:display=\"none\"/></style:style>";
  const RichText text = readText(
      "<text:p>plain <text:span text:style-name=\"T1\">styled</text:span><text:span text:style-name=\"T2\">HIDDEN"
      "</text:span> <text:a xlink:href=\"https://odf.example\">link</text:a></text:p>",
      styles);
  EXPECT_EQ(text.text(), "plain styled link\n");
  // Attributes at the first occurrence of a word in the read text.
  const auto at = [&](const char* word) { return text.attributesAt(text.text().indexOf(QString::fromUtf8(word))); };
  EXPECT_TRUE(at("styled").bold);
  EXPECT_TRUE(at("styled").italic);
  EXPECT_TRUE(at("styled").underline);
  // The "15pt" size reads back as the number 15.
  EXPECT_EQ(at("styled").fontSize, 15);
  EXPECT_EQ(at("styled").fontFamily, "Liberation Serif");
  EXPECT_FALSE(at("plain").bold);
  EXPECT_EQ(at("link").link, "https://odf.example");
}

// A package with only a mimetype, one whose body holds no text, one with a DTD declaring an
// entity, and one with truncated XML must each raise OdtError.
TEST(OdtReader, PackagesWithoutTextAreRefused) {
  const std::vector<std::string> refused{
      zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}}),
      zipOf({{"content.xml", "<office:document-content xmlns:office=\"o\"><office:body/></office:document-content>"}}),
      zipOf({{"content.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>"}}),
      zipOf({{"content.xml", "<broken"}}),
  };
  for (const std::string& package : refused) {
    EXPECT_THROW(readOdt(ZipArchive(std::vector<std::uint8_t>(package.begin(), package.end()))), OdtError);
  }
}

}  // namespace
}  // namespace velquin
