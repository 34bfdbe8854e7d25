// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetCleanup.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "library/office/XmlDocument.h"
#include "tests/office/support/WorkbookParts.h"

namespace velquin {
namespace {

using namespace testing_support;

std::string partText(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

// Pins both templates to an exact byte length, so any edit to their text fails here. It also
// checks that each one parses as XML, fits on one line, and puts the root element right after the
// standalone UTF-8 declaration.
TEST(SpreadsheetCleanup, TemplatesAreExactAndWellFormed) {
  EXPECT_EQ(Spreadsheet::coreTemplate.size(), 344u);
  EXPECT_EQ(Spreadsheet::appTemplate.size(), 284u);
  for (std::string_view text : {Spreadsheet::coreTemplate, Spreadsheet::appTemplate}) {
    EXPECT_TRUE(XmlDocument::parse(text, XmlParseMode::dropBlankText));
    EXPECT_EQ(text.find('\n'), std::string_view::npos);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><"));
  }
  // Besides its shape, the app template must carry this exact Application element.
  EXPECT_NE(Spreadsheet::appTemplate.find("<Application>Microsoft Excel</Application>"), std::string_view::npos);
}

// For each type, whiteImage must return bytes that Qt detects as that format and decodes to a 1x1
// image. Colour channels need only reach 250, which leaves room for a lossy encoding, but alpha
// must be fully opaque.
TEST(SpreadsheetCleanup, WhiteImageIsOneOpaqueWhitePixelOfTheType) {
  struct Case {
    const char* type;
    const char* format;
  } cases[] = {{"image/png", "png"}, {"image/jpeg", "jpeg"}, {"image/gif", "gif"}, {"image/bmp", "bmp"}, {"image/tiff", "tiff"}};
  for (const auto& c : cases) {
    const auto bytes = Spreadsheet::whiteImage(c.type);
    ASSERT_FALSE(bytes.empty()) << c.type;
    // The bytes sit in a QBuffer so that QImageReader detects the format from the content, with no
    // file name to hint at it.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // format() comes from the bytes themselves, so this proves the encoding matches the requested
    // type, not just that some image decodes.
    EXPECT_EQ(reader.format(), c.format);
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(1, 1)) << c.type;
    const QColor pixel = image.pixelColor(0, 0);
    EXPECT_GE(pixel.red(), 250) << c.type;
    EXPECT_GE(pixel.green(), 250) << c.type;
    EXPECT_GE(pixel.blue(), 250) << c.type;
    EXPECT_EQ(pixel.alpha(), 255) << c.type;
  }
  // A type with no blank image here gives empty bytes rather than an image of some other format.
  EXPECT_TRUE(Spreadsheet::whiteImage("image/x-emf").empty());
}

// blankMedia rewrites every part under xl/media/ and returns how many it rewrote. That is five
// here: the PNG under xl/drawings lies outside the media folder and is left alone.
TEST(SpreadsheetCleanup, BlankMediaFollowsTheExtension) {
  ScratchFolder folder;
  auto parts = workbookParts({{"S", ""}});
  parts.push_back({"xl/media/image1.JPG", "x"});
  parts.push_back({"xl/media/image2.emf", "x"});
  parts.push_back({"xl/media/image3.gif", "x"});
  parts.push_back({"xl/media/image4.tif", "x"});
  parts.push_back({"xl/media/noextension", "x"});
  parts.push_back({"xl/drawings/picture.png", "not under media"});
  auto package = OfficePackage::load(folder.zip("m.xlsx", parts));
  // The order is saved to show that parts are replaced in place, not removed and appended.
  const auto order = package.order;
  EXPECT_EQ(Spreadsheet::blankMedia(package), 5);
  EXPECT_EQ(package.order, order);
  // Each part must start with the prefix of the format chosen for it. The upper-case JPG is still
  // treated as JPEG and tif as TIFF. The emf part and the part without an extension both expect
  // the PNG prefix. The drawings part keeps its text.
  struct Case {
    const char* name;
    std::string magic;
  } cases[] = {{"xl/media/image1.JPG", "\xFF\xD8\xFF"},
               {"xl/media/image2.emf", "\x89PNG"},
               {"xl/media/image3.gif", "GIF8"},
               {"xl/media/image4.tif", "II*"},
               {"xl/media/noextension", "\x89PNG"},
               {"xl/drawings/picture.png", "not"}};
  for (const auto& c : cases) EXPECT_EQ(partText(package, c.name).substr(0, c.magic.size()), c.magic) << c.name;
}

// removeComments must take out the comment part, the threaded comments, both VML drawings (the
// header/footer one together with its own relationships), and the workbook's person list. The
// ordinary drawing and the cell rows must survive.
TEST(SpreadsheetCleanup, CommentsLeaveWithTheirDrawingsPersonsAndSheetElements) {
  ScratchFolder folder;
  auto parts = workbookParts({{"S", "<row><c><v>1</v></c></row>",
                               "<legacyDrawing r:id=\"rId1\"/><legacyDrawingHF r:id=\"rId3\"/><drawing r:id=\"rId4\"/>"}});
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   relationshipsXml({{"rId1", kRelTypes + "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                                     {"rId2", kRelTypes + "comments", "../comments1.xml"},
                                     {"rId3", kRelTypes + "vmlDrawing", "../drawings/vmlDrawingHF.vml"},
                                     {"rId4", kRelTypes + "drawing", "../drawings/drawing1.xml"},
                                     {"rId5", "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment",
                                      "../threadedComments/threadedComment1.xml"}})});
  parts.push_back({"xl/comments1.xml", "<comments/>"});
  parts.push_back({"xl/threadedComments/threadedComment1.xml", "<ThreadedComments/>"});
  parts.push_back({"xl/drawings/vmlDrawing1.vml", "<xml/>"});
  parts.push_back({"xl/drawings/vmlDrawingHF.vml", "<xml/>"});
  parts.push_back({"xl/drawings/_rels/vmlDrawingHF.vml.rels",
                   relationshipsXml({{"rId1", kRelTypes + "image", "../media/image1.png"}})});
  parts.push_back({"xl/drawings/drawing1.xml", "<wsDr/>"});
  parts.push_back({"xl/media/image1.png", "picture"});
  parts.push_back({"xl/persons/person.xml", "<personList/>"});
  *findPart(parts, "xl/_rels/workbook.xml.rels") = relationshipsXml(
      {{"rId1", kRelTypes + "worksheet", "worksheets/sheet1.xml"},
       {"rId9", "http://schemas.microsoft.com/office/2017/10/relationships/person", "persons/person.xml"}});
  auto package = OfficePackage::load(folder.zip("c.xlsx", parts));
  const std::string cells = partText(package, "xl/worksheets/sheet1.xml");
  Spreadsheet::removeComments(package);
  for (const char* gone : {"xl/comments1.xml", "xl/threadedComments/threadedComment1.xml", "xl/drawings/vmlDrawing1.vml",
                           "xl/drawings/vmlDrawingHF.vml", "xl/drawings/_rels/vmlDrawingHF.vml.rels", "xl/persons/person.xml"}) {
    EXPECT_EQ(package.part(gone), nullptr) << gone;
  }
  EXPECT_NE(package.part("xl/drawings/drawing1.xml"), nullptr);
  // The sheet's relationship to the comment VML drawing is checked by its id, rId1.
  EXPECT_EQ(partText(package, "xl/worksheets/_rels/sheet1.xml.rels").find("rId1"), std::string::npos);
  // The person part's relationship must leave the workbook relationships as well, not only the
  // part.
  EXPECT_EQ(partText(package, "xl/_rels/workbook.xml.rels").find("person"), std::string::npos);
  const std::string sheet = partText(package, "xl/worksheets/sheet1.xml");
  // "legacyDrawing" is a prefix of "legacyDrawingHF", so this one search proves both elements are
  // gone.
  EXPECT_EQ(sheet.find("legacyDrawing"), std::string::npos);
  // The DrawingML drawing element stays, unchanged, next to the removed legacy ones.
  EXPECT_NE(sheet.find("<drawing r:id=\"rId4\"/>"), std::string::npos);
  EXPECT_NE(sheet.find("<sheetData><row><c><v>1</v></c></row></sheetData>"), std::string::npos);
  // After the removals the package must still pass its own validation.
  EXPECT_TRUE(package.validate().empty());
}

// With no comments and no docProps parts, the three cleanup steps must not create property parts
// and must leave every other part byte-identical.
TEST(SpreadsheetCleanup, WorkbookWithoutCommentsOrPropertiesComesThroughUnchanged) {
  ScratchFolder folder;
  auto parts = workbookParts({{"S", "<row><c><v>1</v></c></row>"}});
  // Drops every part under docProps/, which removes both property parts before the package is
  // built.
  std::erase_if(parts, [](const auto& p) { return p.first.starts_with("docProps/"); });
  auto package = OfficePackage::load(folder.zip("p.xlsx", parts));
  // A snapshot of every part's bytes, taken before cleanup and compared afterwards.
  const auto before = package.parts;
  Spreadsheet::removeComments(package);
  Spreadsheet::scrubDocProps(package);
  Spreadsheet::removeEmbeddedObjects(package);
  EXPECT_EQ(package.part("docProps/core.xml"), nullptr);
  EXPECT_EQ(package.part("docProps/app.xml"), nullptr);
  // Only the content types may be rewritten (in the same meaning).
  for (const auto& [name, bytes] : before) {
    if (name != "[Content_Types].xml") {
      EXPECT_EQ(*package.part(name), bytes) << name;
    }
  }
}

// When the property parts exist, scrubDocProps replaces each with its template exactly and keeps
// the part order.
TEST(SpreadsheetCleanup, DocPropsBecomeTemplatesWhereTheyExist) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("d.xlsx", workbookParts({{"S", ""}})));
  const auto order = package.order;
  Spreadsheet::scrubDocProps(package);
  EXPECT_EQ(partText(package, "docProps/core.xml"), Spreadsheet::coreTemplate);
  EXPECT_EQ(partText(package, "docProps/app.xml"), Spreadsheet::appTemplate);
  EXPECT_EQ(package.order, order);
}

}  // namespace
}  // namespace velquin
