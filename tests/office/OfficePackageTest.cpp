// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/OfficePackage.h"

#include <gtest/gtest.h>

#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/ZipArchive.h"
#include "support/PackageFiles.h"

namespace velquin {
namespace {

using testing_support::NamedParts;
using testing_support::ScratchFolder;

// Returns a part's bytes as text, or "<missing>" when the package has no such part, so an absent
// part shows up plainly in a failed comparison.
std::string text(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

// A Default for xml plus Overrides for three parts; tests check that removing a part drops its
// Override while the Default stays.
const std::string kTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"wb\"/>"
    "<Override PartName=\"/xl/comments1.xml\" ContentType=\"c\"/>"
    "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"cc\"/>"
    "</Types>";

const std::string kRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"t/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// rId9 links the workbook to calcChain.xml, the part the calcChain test removes in two different
// ways.
const std::string kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId9\" Type=\"t/calcChain\" Target=\"calcChain.xml\"/>"
    "</Relationships>";

// rId1 is an internal link to the comments part; rId2 has the same target but is External, so
// removing the comments must keep it; rId3 is External to a part that does not exist, and validate
// never reports it.
const std::string kSheetRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"t/comments\" Target=\"../comments1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"t/hyperlink\" Target=\"../comments1.xml\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId3\" Type=\"t/hyperlink\" Target=\"../missing.xml\" TargetMode=\"External\"/>"
    "</Relationships>";

// A small spreadsheet package in zip order, including an "xl/" folder entry that load must skip;
// later tests rely on the indexes 0 for content types, 1 for the root rels, 2 for the folder entry
// and 6 for the sheet rels.
NamedParts workbookParts() {
  return {{"[Content_Types].xml", kTypes},
          {"_rels/.rels", kRootRels},
          {"xl/", ""},
          {"xl/workbook.xml", "<workbook/>"},
          {"xl/_rels/workbook.xml.rels", kWorkbookRels},
          {"xl/worksheets/sheet1.xml", "<worksheet/>"},
          {"xl/worksheets/_rels/sheet1.xml.rels", kSheetRels},
          {"xl/comments1.xml", "<comments/>"},
          {"xl/_rels/comments1.xml.rels", "<Relationships/>"},
          {"xl/calcChain.xml", "<calcChain/>"}};
}

// load keeps entries in archive order minus folder entries; serialize writes the parts back in
// that order with unchanged bytes, checked by parsing its output as a new zip.
TEST(OfficePackage, LoadSkipsFolderEntriesAndSerializeKeepsOrderAndBytes) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("a.xlsx", workbookParts()));
  std::vector<std::string> expected;
  for (const auto& [name, data] : workbookParts()) {
    if (name != "xl/") expected.push_back(name);
  }
  EXPECT_EQ(package.order, expected);
  EXPECT_EQ(text(package, "xl/workbook.xml"), "<workbook/>");
  const auto archive = package.serialize();
  auto entries = ZipArchive::parse(archive);
  ASSERT_EQ(entries.size(), expected.size());
  ZipArchive reread({archive.begin(), archive.end()});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i]);
    EXPECT_EQ(reread.entryData(entries[i]), *package.part(expected[i]));
  }
}

// "A.XML" matches "a.xml" without regard to ASCII case: its later bytes win, yet both names keep
// their places in order. setPart keeps the position of an existing name, appends a new one, and
// with nullopt removes every case variant.
TEST(OfficePackage, DuplicateNamesKeepBothPlacesAndTheLaterBytes) {
  ScratchFolder folder;
  auto package = OfficePackage::load(
      folder.zip("d.zip", {{"a.xml", "<first/>"}, {"b.xml", "<b/>"}, {"A.XML", "<second/>"}}));
  EXPECT_EQ(package.order, (std::vector<std::string>{"a.xml", "b.xml", "A.XML"}));
  EXPECT_EQ(text(package, "a.xml"), "<second/>");

  package.setPart("b.xml", testing_support::bytesOf("<new/>"));
  package.setPart("c.xml", testing_support::bytesOf("<c/>"));
  EXPECT_EQ(package.order, (std::vector<std::string>{"a.xml", "b.xml", "A.XML", "c.xml"}));
  EXPECT_EQ(text(package, "b.xml"), "<new/>");

  package.setPart("a.xml", std::nullopt);
  EXPECT_EQ(package.order, (std::vector<std::string>{"b.xml", "c.xml"}));
  EXPECT_EQ(package.part("A.xml"), nullptr);
}

// relsPath and sourcePart invert each other for each case; the empty part name stands for the
// package root, whose relationships live in _rels/.rels.
TEST(OfficePackage, RelsPathAndSourcePart) {
  struct Case {
    const char* part;
    const char* rels;
  } cases[] = {
      {"", "_rels/.rels"},
      {"a.xml", "_rels/a.xml.rels"},
      {"xl/workbook.xml", "xl/_rels/workbook.xml.rels"},
      {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OfficePackage::relsPath(c.part), c.rels);
    EXPECT_EQ(OfficePackage::sourcePart(c.rels), c.part);
  }
}

// A target resolves against its source part's folder: ".." climbs, "." is dropped, a leading "/"
// starts at the root, climbing past the root stops there, and percent escapes stay as written.
TEST(OfficePackage, ResolveTarget) {
  struct Case {
    const char* target;
    const char* source;
    const char* resolved;
  } cases[] = {
      {"worksheets/sheet1.xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"},
      {"../media/image1.png", "xl/drawings/drawing1.xml", "xl/media/image1.png"},
      {"xl/workbook.xml", "", "xl/workbook.xml"},
      {"/xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/styles.xml"},
      {"./a/./b.xml", "x/y.xml", "x/a/b.xml"},
      {"../../../a.xml", "x/y.xml", "a.xml"},
      {"my%20file.xml", "xl/workbook.xml", "xl/my%20file.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(OfficePackage::resolveTarget(c.target, c.source), c.resolved) << c.target;
}

// Relationships come back exactly as the rels XML gives them, target unresolved and External
// turned into true; a part without a rels part, or with rels that do not parse, gives an empty
// list.
TEST(OfficePackage, RelationshipsReadAttributesAsWritten) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("r.zip", workbookParts()));
  const std::vector<OfficePackage::Relationship> expected = {
      {"rId1", "t/comments", "../comments1.xml", false},
      {"rId2", "t/hyperlink", "../comments1.xml", true},
      {"rId3", "t/hyperlink", "../missing.xml", true},
  };
  EXPECT_EQ(package.relationships("xl/worksheets/sheet1.xml"), expected);
  EXPECT_TRUE(package.relationships("xl/styles.xml").empty());
  package.setPart("xl/_rels/workbook.xml.rels", testing_support::bytesOf("<Relationships><oops>"));
  EXPECT_TRUE(package.relationships("xl/workbook.xml").empty());
}

TEST(OfficePackage, RemovingACommentsPartTakesEverythingThatPointsAtIt) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("c.zip", workbookParts()));
  // The name differs from the stored one in case, so removal matches ignoring ASCII case.
  auto removed = package.removeParts({"xl/COMMENTS1.xml"});
  // The result maps each source part to the ids of the relationships taken from it; only the
  // internal rId1 pointed at the removed part.
  EXPECT_EQ(removed, (std::map<std::string, std::set<std::string>>{{"xl/worksheets/sheet1.xml", {"rId1"}}}));
  EXPECT_EQ(package.part("xl/comments1.xml"), nullptr);
  EXPECT_EQ(package.part("xl/_rels/comments1.xml.rels"), nullptr);
  // Removal also takes the part's own rels part, the internal relationships pointing at it and its
  // Override, while the external rId2 with the same target stays.
  const std::string rels = text(package, "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_EQ(rels.find("rId1"), std::string::npos);
  EXPECT_NE(rels.find("rId2"), std::string::npos) << "an external relationship stays";
  const std::string types = text(package, "[Content_Types].xml");
  EXPECT_EQ(types.find("comments1"), std::string::npos);
  EXPECT_NE(types.find("<Default Extension=\"xml\""), std::string::npos);
  EXPECT_TRUE(package.validate().empty());
}

// An empty removal list returns an empty map and leaves every part's bytes as they were.
TEST(OfficePackage, RemoveNothingChangesNothing) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("n.zip", workbookParts()));
  const auto before = package.parts;
  EXPECT_TRUE(package.removeParts({}).empty());
  EXPECT_EQ(package.parts, before);
}

// Even when nothing matches for removal, [Content_Types].xml is written anew with a standard
// declaration, while rels parts with nothing removed keep their original bytes.
TEST(OfficePackage, ContentTypesAreRewrittenWheneverTheyParse) {
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("t.zip", workbookParts()));
  package.removeParts({"xl/nothing-like-this.xml"});
  // rfind from position 0 checks that the text starts with the declaration.
  EXPECT_EQ(text(package, "[Content_Types].xml").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u);
  EXPECT_EQ(text(package, "_rels/.rels"), kRootRels) << "untouched rels keep their bytes";
}

// setPart with nullopt drops only the part, leaving a relationship and an Override that validate
// reports; removeParts takes both as well, so its result validates with no reports.
TEST(OfficePackage, CalcChainDroppedAloneLeavesItsOverrideDroppedWithRemovePartsNothing) {
  ScratchFolder folder;
  auto alone = OfficePackage::load(folder.zip("a.zip", workbookParts()));
  alone.setPart("xl/calcChain.xml", std::nullopt);
  EXPECT_EQ(alone.validate(),
            (std::vector<std::string>{"xl/_rels/workbook.xml.rels points to missing xl/calcChain.xml",
                                      "content type override for missing /xl/calcChain.xml"}));
  auto removed = OfficePackage::load(folder.zip("b.zip", workbookParts()));
  removed.removeParts({"xl/calcChain.xml"});
  EXPECT_TRUE(removed.validate().empty());
}

// validate reports parts that are not well-formed XML in package order, then dangling targets. A
// DOCTYPE counts as not well-formed, the PNG data is not reported, and relationship "b" without a
// Target resolves to its source folder and is reported as missing.
TEST(OfficePackage, ValidateReportsInPassOrder) {
  ScratchFolder folder;
  auto parts = workbookParts();
  parts.push_back({"xl/worksheets/sheet2.xml", "<!DOCTYPE worksheet><worksheet/>"});
  parts.push_back({"xl/broken.rels", "<Relationships>"});
  parts.push_back({"xl/drawings/vmlDrawing1.vml", "<xml><br></xml>"});
  parts.push_back({"xl/media/image1.png", "not xml at all"});
  auto package = OfficePackage::load(folder.zip("v.zip", parts));
  package.setPart("xl/worksheets/_rels/sheet1.xml.rels",
                  testing_support::bytesOf("<Relationships><Relationship Id=\"a\" Target=\"gone.xml\"/>"
                                           "<Relationship Id=\"b\"/></Relationships>"));
  EXPECT_EQ(package.validate(),
            (std::vector<std::string>{
                "xl/worksheets/sheet2.xml is not well-formed XML",
                "xl/broken.rels is not well-formed XML",
                "xl/drawings/vmlDrawing1.vml is not well-formed XML",
                "xl/worksheets/_rels/sheet1.xml.rels points to missing xl/worksheets/gone.xml",
                "xl/worksheets/_rels/sheet1.xml.rels points to missing xl/worksheets",
            }));
}

// A sheet of a million cells has more nodes than a tree may hold; it is still
// well-formed, so a copy made of it validates.
TEST(OfficePackage, PartLargerThanATreeMayHoldValidates) {
  // The loop writes kMaxXmlTreeNodes + 1 empty c elements, so with their wrappers the sheet has
  // more nodes than the tree limit, yet validate must still accept it as well-formed.
  ScratchFolder folder;
  auto package = OfficePackage::load(folder.zip("large.zip", workbookParts()));
  std::string sheet = "<worksheet><sheetData>";
  for (std::int64_t cell = 0; cell <= kMaxXmlTreeNodes; ++cell) sheet += "<c/>";
  sheet += "</sheetData></worksheet>";
  package.setPart("xl/worksheets/sheet1.xml", testing_support::bytesOf(sheet));
  EXPECT_TRUE(package.validate().empty());
}

// A rels part that does not parse is left untouched by removeParts even though it points at the
// removed part, and validate reports it once, as not well-formed, not also as a dangling target.
TEST(OfficePackage, BrokenRelsIsLeftAloneByRemoveAndReportedOnce) {
  ScratchFolder folder;
  auto parts = workbookParts();
  // Index 6 is the sheet's rels part, cut off here before its closing tags.
  parts[6].second = "<Relationships><Relationship Id=\"rId1\" Target=\"../comments1.xml\">";
  auto package = OfficePackage::load(folder.zip("b.zip", parts));
  package.removeParts({"xl/comments1.xml"});
  EXPECT_EQ(text(package, "xl/worksheets/_rels/sheet1.xml.rels"), parts[6].second);
  EXPECT_EQ(package.validate(),
            (std::vector<std::string>{"xl/worksheets/_rels/sheet1.xml.rels is not well-formed XML"}));
}

// Part names match ignoring ASCII case throughout: the root relationship's "XL/Workbook.xml" finds
// xl/workbook.xml, and content types stored as "[content_types].XML" in place of the folder entry
// are still found under the usual spelling.
TEST(OfficePackage, PartNamesMatchIgnoringAsciiCase) {
  ScratchFolder folder;
  auto parts = workbookParts();
  parts[1].second =
      "<Relationships><Relationship Id=\"rId1\" Type=\"t/officeDocument\" Target=\"XL/Workbook.xml\"/></Relationships>";
  parts[2] = {"[content_types].XML", parts[0].second};
  parts.erase(parts.begin());
  auto package = OfficePackage::load(folder.zip("c.zip", parts));
  EXPECT_TRUE(package.validate().empty());
  // After the original first entry is erased, the root rels come first.
  EXPECT_EQ(package.order.front(), "_rels/.rels");
  EXPECT_TRUE(package.parts.contains("[Content_Types].xml"));
}

// richText appends the t text of each r run to the given string, skipping the rPh phonetic run,
// phoneticPr and text directly in si; the "[" prefix shows it appends, and keepWhitespace keeps
// the leading space of " kyō".
TEST(OfficePackage, RichTextSkipsPhoneticRuns) {
  auto si = XmlDocument::parse(
      "<si><r><rPr/><t>Tō</t></r><rPh sb=\"0\" eb=\"1\"><t>とう</t></rPh><r><t xml:space=\"preserve\"> kyō</t></r>"
      "<phoneticPr fontId=\"1\"/>loose</si>",
      XmlParseMode::keepWhitespace);
  ASSERT_TRUE(si);
  std::string joined = "[";
  OfficePackage::richText(si->root(), joined);
  EXPECT_EQ(joined, "[Tō kyō");
}

// A missing file surfaces as std::filesystem::filesystem_error and a file that is not a zip as
// ZipError equal to ZipError::notAZip().
TEST(OfficePackage, LoadPassesReadAndArchiveErrorsThrough) {
  ScratchFolder folder;
  EXPECT_THROW(OfficePackage::load(folder.path("missing.xlsx")), std::filesystem::filesystem_error);
  testing_support::writeFile(folder.path("text.xlsx"), "plain text, no archive");
  // try/catch instead of EXPECT_THROW, so the caught error can be compared with notAZip.
  try {
    OfficePackage::load(folder.path("text.xlsx"));
    ADD_FAILURE() << "a text file loaded as a package";
  } catch (const ZipError& error) {
    EXPECT_EQ(error, ZipError::notAZip());
  }
}

// 65536 entries is one more than a 16-bit entry count holds, so serialize throws; empty parts
// still count as entries. After two removals, 65534 entries serialize.
TEST(OfficePackage, SerializeThrowsBeyondTheZipEntryLimit) {
  OfficePackage package;
  for (int i = 0; i < 65536; ++i) package.setPart("p" + std::to_string(i), OfficePackage::Bytes{});
  EXPECT_THROW(package.serialize(), ZipError);
  package.setPart("p0", std::nullopt);
  package.setPart("p1", std::nullopt);
  EXPECT_EQ(ZipArchive::parse(package.serialize()).size(), 65534u);
}

}  // namespace
}  // namespace velquin
