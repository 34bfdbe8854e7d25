// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocTestFiles.h"
#include "library/office/DocxReader.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

using namespace velquin::testing;

RichText readBody(const std::string& body, const std::string& rels = {}) {
  // The body is wrapped in a full document and a minimal package. readDocx is then called on the
  // in-memory ZIP directly, with no dispatch through loadWordDocument.
  const std::string package = docxPackage(wordDocumentXml(body), rels);
  return readDocx(ZipArchive(std::vector<std::uint8_t>(package.begin(), package.end())));
}

// xml:space="preserve" keeps the leading and trailing spaces of w:t, which the first case depends
// on.
std::string run(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string paragraph(const std::string& content) { return "<w:p>" + content + "</w:p>"; }

TEST(DocxReader, MainStoryElements) {
  struct Case {
    const char* name;
    std::string body;
    std::u16string expected;
  };
  // Every paragraph ends in "\n". Inside a table, paragraphs of one cell join with "\n", cells are
  // separated by a tab, each row ends in "\n", and an empty cell still yields its tab. In the
  // special-characters case, ptab and tab both give a tab and br and cr give U+2028. noBreakHyphen
  // gives U+2011 and softHyphen U+00AD. The sym with char F04A gives U+F04A, while char "zz" gives
  // nothing.
  const Case cases[] = {
      {"runs, spaces and empty paragraphs", paragraph(run("  a  b ")) + "<w:p/>" + paragraph(run("c")),
       u"  a  b \n\nc\n"},
      {"special characters",
       paragraph("<w:r><w:t>a</w:t><w:ptab w:alignment=\"center\"/><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:noBreakHyphen/><w:softHyphen/>"
                 "<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:sym w:char=\"zz\"/></w:r>"),
       u"a\t\tb\u2028c\u2028\u2011\u00AD\uF04A\n"},
      {"table cells and rows",
       "<w:tbl><w:tr><w:tc>" + paragraph(run("A1")) + paragraph(run("A1b")) + "</w:tc><w:tc>" + paragraph(run("B1")) +
           "</w:tc></w:tr><w:tr><w:tc>" + paragraph("") + "</w:tc><w:tc>" + paragraph(run("B2")) +
           "</w:tc></w:tr></w:tbl>" + paragraph(run("after")),
       u"A1\nA1b\tB1\n\tB2\nafter\n"},
      {"rows and cells wrapped in content controls",
       "<w:tbl><w:sdt><w:sdtContent><w:tr><w:customXml><w:tc>" + paragraph(run("R1")) +
           "</w:tc></w:customXml><w:tc>" + paragraph(run("R2")) + "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>",
       u"R1\tR2\n"},
      {"revisions",
       paragraph(run("keep ") + "<w:del><w:r><w:delText>GONE</w:delText></w:r></w:del><w:ins>" + run("new") +
                 "</w:ins><w:moveFrom>" + run("MOVED") + "</w:moveFrom><w:moveTo>" + run(" moved") + "</w:moveTo>"),
       u"keep new moved\n"},
      {"deleted paragraph mark joins paragraphs",
       "<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr>" + run("one ") + "</w:p>" + paragraph(run("two")),
       u"one two\n"},
      {"complex fields keep results only, nesting included",
       paragraph(run("p ") + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>INNER</w:instrText></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("NESTEDRESULT") +
                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                 run("7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run(" q")),
       u"p 7 q\n"},
      {"simple field, content control, smart tag",
       paragraph("<w:fldSimple w:instr=\" PAGE \">" + run("3") + "</w:fldSimple><w:sdt><w:sdtPr><w:alias w:val=\"X\"/>"
                 "</w:sdtPr><w:sdtContent>" + run(" sdt") + "</w:sdtContent></w:sdt><w:smartTag>" + run(" tag") +
                 "</w:smartTag>") +
           "<w:sdt><w:sdtContent>" + paragraph(run("block")) + "</w:sdtContent></w:sdt>",
       u"3 sdt tag\nblock\n"},
      {"hidden runs and notes references dropped",
       paragraph("<w:r><w:rPr><w:vanish/></w:rPr><w:t>HIDDEN</w:t></w:r><w:r><w:rPr><w:vanish w:val=\"0\"/></w:rPr>"
                 "<w:t>shown</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"),
       u"shown\n"},
      {"one branch of AlternateContent, text boxes read once",
       paragraph(run("x") + "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx>"
                            "<w:txbxContent>" + paragraph(run("BOX")) + "</w:txbxContent></wps:txbx></w:drawing>"
                            "</mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent>" + paragraph(run("BOX")) +
                            "</w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>" +
                 run("y")),
       u"xBOX\ny\n"},
      {"fallback branch when there is no choice",
       paragraph("<mc:AlternateContent><mc:Fallback>" + run("fb") + "</mc:Fallback></mc:AlternateContent>"),
       u"fb\n"},
      {"pictures and objects",
       paragraph(run("a") + "<w:r><w:drawing><wp:inline xmlns:wp=\"x\"/></w:drawing></w:r><w:r><w:pict/></w:r>"
                            "<w:r><w:object/></w:r>"),
       u"a\uFFFC\uFFFC\uFFFC\n"},
      {"bookmarks, proofing and comments ignored",
       paragraph("<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + run("t") +
                 "<w:bookmarkEnd w:id=\"0\"/><w:proofErr w:type=\"spellStart\"/><w:commentRangeStart w:id=\"1\"/>"),
       u"t\n"},
  };
  // In the revisions case, del and moveFrom are dropped while ins and moveTo are kept. In the
  // complex-field case, NESTEDRESULT sits in the outer field's instruction part, before the outer
  // separate. It is therefore dropped, and only the outer result "7" survives. With
  // AlternateContent only the Choice branch is read, so BOX appears once; Fallback is used only
  // when there is no Choice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readBody(c.body).text().toStdU16String(), c.expected);
  }
}

TEST(DocxReader, RunPropertiesAndLinks) {
  const std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink")"
      R"( Target="https://example.com/x" TargetMode="External"/></Relationships>)";
  // w:sz is in half-points, so 28 gives fontSize 14. An explicit false or 0 on i or b and u "none"
  // switch those properties off.
  const RichText text = readBody(
      paragraph("<w:r><w:rPr><w:rFonts w:ascii=\"Georgia\"/><w:b/><w:i w:val=\"false\"/><w:sz w:val=\"28\"/>"
                "<w:u w:val=\"single\"/></w:rPr><w:t>styled</w:t></w:r>"
                "<w:r><w:rPr><w:b w:val=\"0\"/><w:u w:val=\"none\"/></w:rPr><w:t>plain</w:t></w:r>"
                "<w:hyperlink r:id=\"rId7\" w:tooltip=\"tip\">" + run("link") + "</w:hyperlink>"
                "<w:hyperlink w:anchor=\"sec\">" + run("anchor") + "</w:hyperlink>"
                "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \"https://f.it\"</w:instrText>"
                "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("field") +
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                "<w:fldSimple w:instr=\" HYPERLINK &quot;https://simple.it&quot; \">" + run("simple") + "</w:fldSimple>"),
      rels);
  // Attributes are looked up at the first character of the word's first occurrence.
  const auto at = [&](const char* word) { return text.attributesAt(text.text().indexOf(QString::fromUtf8(word))); };
  EXPECT_TRUE(at("styled").bold);
  EXPECT_FALSE(at("styled").italic);
  EXPECT_TRUE(at("styled").underline);
  EXPECT_EQ(at("styled").fontSize, 14);
  EXPECT_EQ(at("styled").fontFamily, "Georgia");
  EXPECT_FALSE(at("plain").bold);
  EXPECT_FALSE(at("plain").underline);
  EXPECT_EQ(at("link").link, "https://example.com/x");
  EXPECT_EQ(at("link").tooltip, "tip");
  // An internal anchor becomes "#" followed by the anchor name.
  EXPECT_EQ(at("anchor").link, "#sec");
  // Complex and simple HYPERLINK fields both yield the quoted URL as the link. In the simple
  // field, &quot; is decoded before the URL is extracted.
  EXPECT_EQ(at("field").link, "https://f.it");
  EXPECT_EQ(at("simple").link, "https://simple.it");
  EXPECT_TRUE(at("plain").link.isEmpty());
}

TEST(DocxReader, MainPartFoundThroughRelationshipsAndBadPackagesRefused) {
  const std::string document = wordDocumentXml(paragraph(run("custom")));
  const std::string customRels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="a" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
      R"(<Relationship Id="b" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/text/Main.xml"/>)"
      R"(</Relationships>)";
  // The relationship target is "/text/Main.xml" but the stored entry is "TEXT/main.XML". Expecting
  // "custom" therefore requires the leading slash to be dropped and entry names to match
  // regardless of case.
  const std::string custom = zipOf({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", customRels}, {"TEXT/main.XML", document}});
  EXPECT_EQ(readDocx(ZipArchive(std::vector<std::uint8_t>(custom.begin(), custom.end()))).text(), "custom\n");

  // 600 nested smartTags and 1100 field begins that never end. The test expects both packages to
  // be refused.
  std::string deep = run("deep");
  for (int i = 0; i < 600; ++i) deep = "<w:smartTag>" + deep + "</w:smartTag>";
  deep = paragraph(deep);
  std::string manyFields;
  for (int i = 0; i < 1100; ++i) manyFields += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  // In order, the refused packages are: too many open fields, no root relationships, root
  // relationships with no officeDocument entry, malformed XML, a root element that is not
  // w:document, and nesting that is too deep. EXPECT_ANY_THROW accepts any exception type.
  const std::vector<std::string> refused{
      docxPackage(wordDocumentXml(paragraph(manyFields))),
      zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document}}),
      zipOf({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}, {"word/document.xml", document}}),
      docxPackage("<w:document><w:body><w:p>unclosed</w:body></w:document>"),
      docxPackage(R"(<?xml version="1.0"?><other xmlns:w="x"><w:body/></other>)"),
      docxPackage(wordDocumentXml(deep)),
  };
  for (const std::string& package : refused) {
    EXPECT_ANY_THROW(readDocx(ZipArchive(std::vector<std::uint8_t>(package.begin(), package.end()))));
  }
}

}  // namespace
}  // namespace velquin
