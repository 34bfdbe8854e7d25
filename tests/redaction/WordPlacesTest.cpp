// SPDX-License-Identifier: GPL-3.0-or-later
// The places of a word-processing document that hold a user's text beside its body
// (links, tooltips, comments, pictures with their alternative texts, fields), one row
// per place, each checked the same ways as a workbook's: the review shows the value
// or the copy's notes name the removal (pictures by their count), and no part of the
// copy holds the value in any spelling.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/Redactor.h"
#include "tests/office/support/PackageFiles.h"
#include "tests/redaction/ValueSpellings.h"

namespace velquin {
namespace {

using namespace testing_support;

// The two values every row asks the analysis to find. The bodies below also hold them in other
// spellings: the name joined by "+", run together or with "%20", and the address with its "@"
// written as "%40" and in upper case.
const std::u16string kName = u"Anna Berg";
const std::u16string kEmail = u"anna.berg@example.com";

// Every XML part starts with kDecl. kRels is both the namespace bound to the r: prefix and the
// stem of each relationship Type. kW is the namespace bound to w:.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A docx whose body is `body`, with the document's relationships `rels` ("<Relationship
// .../>" elements) and the extra parts given.
NamedParts docx(const std::string& body, const std::string& rels, const NamedParts& extra = {}) {
  NamedParts parts = {
      {"[Content_Types].xml",
       kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels", kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" + kRels +
                              "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", kDecl + "<w:document xmlns:w=\"" + kW + "\" xmlns:r=\"" + kRels +
                                "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body>" +
                                body + "</w:body></w:document>"},
      {"word/_rels/document.xml.rels",
       kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
           "</Relationships>"},
  };
  // Extra parts go after the four fixed ones, so a row can add comments.xml or an image without
  // repeating the skeleton. Nothing here checks that an extra part's name is not already taken.
  parts.insert(parts.end(), extra.begin(), extra.end());
  return parts;
}

// An ODF text package with a mimetype entry, a manifest listing the root and content.xml, and
// content.xml. That part declares the office, text, draw, svg, dc and xlink prefixes the rows'
// bodies use, and wraps `body` in office:body and office:text.
NamedParts odt(const std::string& body) {
  return {
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"META-INF/manifest.xml",
       kDecl + "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
               "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
               "vnd.oasis.opendocument.text\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
               "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
      {"content.xml",
       kDecl + "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "office:version=\"1.3\"><office:body><office:text>" +
           body + "</office:text></office:body></office:document-content>"},
  };
}

// The hyperlink relationship always has Id rIdLink, matching the r:id="rIdLink" the docx rows
// write. A document built this way can therefore carry only one such link.
std::string hyperlinkRel(const std::string& target) {
  return "<Relationship Id=\"rIdLink\" Type=\"" + kRels + "/hyperlink\" Target=\"" + target +
         "\" TargetMode=\"External\"/>";
}

// One row of the table. `name` labels failures through SCOPED_TRACE, `file` gives the zip its name
// and extension, and `parts` is the package content. The two fields below state what must be seen
// in the review and in the copy's notes.
struct Place {
  std::string name;
  std::string file;
  NamedParts parts;
  // Each value is both a custom detection term and a string that no part of the copy may hold in
  // any spelling.
  std::vector<std::u16string> values;
  std::u16string shown;  // what the review shows; empty when the note names the removal
  std::string removal;   // the note the copy gives; empty for a picture, which the copy counts
};

std::vector<Place> places() {
  // A body with no value in it, so in the docx comment row the name lives only in comments.xml.
  const std::string paragraph = "<w:p><w:r><w:t>Contact</w:t></w:r></w:p>";
  return {
      {"docx mailto link percent-encoded", "mailto.docx",
       docx("<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>Write to us</w:t></w:r></w:hyperlink></w:p>",
            hyperlinkRel("mailto:anna.berg%40example.com")),
       {kEmail}, u"mailto:anna.berg@example.com", "links removed"},
      {"docx link tooltip", "tooltip.docx",
       docx("<w:p><w:hyperlink w:anchor=\"top\" w:tooltip=\"Page of Anna Berg\"><w:r><w:t>Profile</w:t></w:r>"
            "</w:hyperlink></w:p>",
            ""),
       {kName}, u"Page of Anna Berg", "links removed"},
      {"docx hyperlink field", "field.docx",
       docx("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
            "HYPERLINK \"https://crm.example/people/Anna%20Berg\" </w:instrText></w:r><w:r><w:fldChar "
            "w:fldCharType=\"separate\"/></w:r><w:r><w:t>Profile</w:t></w:r><w:r><w:fldChar "
            "w:fldCharType=\"end\"/></w:r></w:p>",
            ""),
       {kName}, u"https://crm.example/people/Anna Berg", "links removed"},
      {"docx comment", "comment.docx",
       docx(paragraph, "<Relationship Id=\"rIdComments\" Type=\"" + kRels + "/comments\" Target=\"comments.xml\"/>",
            {{"word/comments.xml", kDecl + "<w:comments xmlns:w=\"" + kW +
                                       "\"><w:comment w:id=\"0\" w:author=\"Anna Berg\"><w:p><w:r><w:t>Ask Anna Berg"
                                       "</w:t></w:r></w:p></w:comment></w:comments>"}}),
       {kName}, u"", "comments removed"},
      {"docx picture alternative text", "picture.docx",
       docx("<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" "
            "name=\"Picture 1\" descr=\"Portrait of Anna Berg\" title=\"Anna Berg\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"/></a:graphic></wp:inline></w:drawing>"
            "</w:r></w:p>",
            "<Relationship Id=\"rIdImage\" Type=\"" + kRels + "/image\" Target=\"media/image1.png\"/>",
            {{"word/media/image1.png", "not shown"}}),
       {kName}, u"", ""},
      {"odt picture alternative text", "picture.odt",
       [] {
         // odt() takes only a body, so this immediately invoked lambda builds the package and then
         // appends the image part that the draw:image href names.
         NamedParts parts = odt("<text:p><draw:frame draw:name=\"Image1\" svg:width=\"1in\" svg:height=\"1in\">"
                                "<draw:image xlink:href=\"Pictures/image1.png\"/><svg:title>Anna Berg</svg:title>"
                                "<svg:desc>Portrait of Anna Berg</svg:desc></draw:frame></text:p>");
         parts.push_back({"Pictures/image1.png", "not shown"});
         return parts;
       }(),
       {kName}, u"", ""},
      {"odt comment", "comment.odt",
       odt("<text:p>Contact<office:annotation><dc:creator>Anna Berg</dc:creator><text:p>Ask Anna Berg</text:p>"
           "</office:annotation></text:p>"),
       {kName}, u"", "comments removed"},
      {"docx paragraph holding a link's URL, the value percent-encoded", "pasted-url.docx",
       docx("<w:p><w:r><w:t>Search https://crm.example/find?email=anna.berg%40example.com or "
            "https://crm.example/find?email=ANNA.BERG%40EXAMPLE.COM</w:t></w:r></w:p>"
            "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>Write to us</w:t></w:r></w:hyperlink></w:p>",
            hyperlinkRel("mailto:anna.berg%40example.com")),
       {kEmail}, u"mailto:anna.berg@example.com", "links removed"},
      {"docx paragraph holding a name in a URL's spellings", "name-url.docx",
       docx("<w:p><w:r><w:t>https://crm.example/search?q=Anna+Berg, /u/AnnaBerg and /people/Anna%20Berg</w:t>"
            "</w:r></w:p><w:p><w:hyperlink w:anchor=\"top\" w:tooltip=\"Page of Anna Berg\"><w:r><w:t>Profile"
            "</w:t></w:r></w:hyperlink></w:p>",
            ""),
       {kName}, u"Page of Anna Berg", "links removed"},
      {"odt paragraph holding a link's URL", "pasted-url.odt",
       odt("<text:p>https://crm.example/find?email=anna.berg%40example.com</text:p><text:p><text:a "
           "xlink:type=\"simple\" xlink:href=\"mailto:anna.berg%40example.com\">Write to us</text:a></text:p>"),
       {kEmail}, u"mailto:anna.berg@example.com", "links removed"},
      {"odt link", "link.odt",
       odt("<text:p><text:a xlink:type=\"simple\" xlink:href=\"mailto:anna.berg%40example.com\">Write to us</text:a>"
           "</text:p>"),
       {kEmail}, u"mailto:anna.berg@example.com", "links removed"},
  };
}

// All rows run in one test, sharing one scratch folder. Each row zips under its own file name and
// writes its copy to "work-" plus that name, so no row overwrites another's input or output.
TEST(WordPlaces, EveryPlaceIsReviewedOrNamedAndTheCopyKeepsNoSpelling) {
  ScratchFolder folder;
  for (const Place& place : places()) {
    SCOPED_TRACE(place.name);
    const auto original = folder.zip(place.file, place.parts);
    DetectionOptions options;
    // Making each value a custom term is how this row's name or address is put among the findings
    // that the redaction acts on.
    for (const auto& value : place.values) options.customTerms.push_back(value);
    const AnalyzedDocument document = DocumentAnalyzer(options).analyzeSynchronously(original);
    // Each row must analyze as exactly one page, since the text check below reads only front().
    ASSERT_EQ(document.pages.size(), 1u);
    // Only rows with a `shown` string check the review. There, the text must hold that string and
    // at least one finding must exist. Comment and picture rows skip both checks and are judged by
    // the copy's notes or its image count instead.
    if (!place.shown.empty()) {
      EXPECT_TRUE(document.pages.front().text.contains(QString::fromStdU16String(place.shown)))
          << document.pages.front().text.toStdString();
      EXPECT_FALSE(document.allFindings().empty());
    }
    // All findings are passed, so the copy is asked to redact everything the analysis found.
    const RedactionResult result =
        Redactor::writeCopy(document, document.allFindings(), folder.path("work-" + place.file));
    // An empty `removal` marks a picture row, whose copy must report exactly one removed image.
    // Any other row must find its note among removedContent, for example "links removed" for the
    // tooltip row.
    if (place.removal.empty()) {
      EXPECT_EQ(result.removedImages, 1);
    } else {
      EXPECT_NE(std::find(result.removedContent.begin(), result.removedContent.end(), place.removal),
                result.removedContent.end());
    }
    // The expected result is an empty list. Any part name that appears in it is a part of the copy
    // still holding one of the values in some spelling.
    EXPECT_EQ(partsHoldingValues(result.outputURL, place.values), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace velquin
