// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlNode.h"

#include <gtest/gtest.h>

#include "library/office/XmlDocument.h"

namespace velquin {
namespace {

// The default namespace and the prefixes r and x are bound to different URIs. Two sheetData
// elements differ only by namespace, and legacyDrawing carries x:id rather than r:id. <c> mixes
// elements, a comment and text.
constexpr const char* kSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:x=\"urn:other\">"
    "<x:sheetData/><sheetData id=\"plain\" r:id=\"rId7\"/><legacyDrawing x:id=\"other\"/>"
    "<c><v>1</v><!-- note --><f/>text</c>"
    "</worksheet>";

// Records a test failure if parsing refuses the text, and moves the document out of the optional
// so the caller owns it.
XmlDocument parse(const char* bytes) {
  auto doc = XmlDocument::parse(bytes, XmlParseMode::keepWhitespace);
  EXPECT_TRUE(doc);
  return std::move(*doc);
}

TEST(XmlNode, ElementsMatchByLocalNameWhateverTheNamespace) {
  XmlDocument doc = parse(kSheet);
  // With a name given, children match on local name in any namespace. x:sheetData and sheetData
  // both come back, in document order.
  auto data = xml::childElements(doc.root(), "sheetData");
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(xml::qualifiedName(data[0]), "x:sheetData");
  EXPECT_EQ(xml::qualifiedName(data[1]), "sheetData");
  EXPECT_EQ(xml::firstChildElement(doc.root(), "sheetData"), data[0]);
  EXPECT_EQ(xml::firstChildElement(doc.root(), "missing"), nullptr);
  xmlNode* cell = xml::firstChildElement(doc.root(), "c");
  // With no name, only element children count: v and f, not the comment or the text.
  EXPECT_EQ(xml::childElements(cell).size(), 2u);
}

TEST(XmlNode, AttributesMatchByQualifiedName) {
  XmlDocument doc = parse(kSheet);
  auto data = xml::childElements(doc.root(), "sheetData");
  struct Case {
    xmlNode* element;
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {data[1], "id", "plain"},
      {data[1], "r:id", "rId7"},
      {data[0], "id", std::nullopt},
      {data[1], "Id", std::nullopt},
  };
  // Lookup is by exact qualified name and is case-sensitive. "id" finds only the unprefixed
  // attribute, "r:id" finds the prefixed one, an x:sheetData without id gives nothing, and "Id"
  // matches nothing.
  for (const auto& c : cases) EXPECT_EQ(xml::attribute(c.element, c.name), c.value) << c.name;
}

// First an id in the relationships namespace is taken, whatever its prefix (here q). Failing that,
// a literal r:id is taken even when r is bound to another URI. An unprefixed id is never taken,
// and neither is x:id.
TEST(XmlNode, RelationshipIdGoesByNamespaceThenByLiteralPrefix) {
  XmlDocument byNamespace = parse(
      "<w xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<s id=\"plain\" q:id=\"rId1\"/></w>");
  EXPECT_EQ(xml::relationshipAttribute(xml::firstChildElement(byNamespace.root(), "s")), "rId1");
  XmlDocument byPrefix = parse("<w xmlns:r=\"urn:wrong\"><s r:id=\"rId2\"/><t id=\"plain\"/></w>");
  EXPECT_EQ(xml::relationshipAttribute(xml::firstChildElement(byPrefix.root(), "s")), "rId2");
  EXPECT_EQ(xml::relationshipAttribute(xml::firstChildElement(byPrefix.root(), "t")), std::nullopt);
  XmlDocument legacy = parse(kSheet);
  EXPECT_EQ(xml::relationshipAttribute(xml::firstChildElement(legacy.root(), "legacyDrawing")),
            std::nullopt);
}

// f and v are detached, and t is removed and then set again, so t now serialises after s. The
// output holds "is" exactly once, placed before extLst, with the text escaped as &lt;.
TEST(XmlNode, EditsSerializeAsExpected) {
  XmlDocument doc = parse("<r xmlns=\"urn:main\"><c t=\"n\" s=\"3\"><f>A1</f><v>7</v><extLst/></c></r>");
  xmlNode* cell = xml::firstChildElement(doc.root(), "c");
  xml::detach(xml::firstChildElement(cell, "f"));
  xml::detach(xml::firstChildElement(cell, "v"));
  xml::removeAttribute(cell, "t");
  xml::setAttribute(cell, "t", "inlineStr");
  xmlNode* is = xml::newElement(cell, "is");
  xmlNode* t = xml::newElement(cell, "t", " a<b ");
  xml::setAttribute(t, "xml:space", "preserve");
  xml::appendChild(is, t);
  xml::insertBefore(xml::firstChildElement(cell, "extLst"), is);
  EXPECT_EQ(doc.serialize(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<r xmlns=\"urn:main\"><c s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&lt;b </t>"
            "</is><extLst/></c></r>\n");
  // Setting "xml:space" binds the attribute to the XML namespace instead of storing a literal
  // prefixed name.
  ASSERT_NE(t->properties, nullptr);
  ASSERT_NE(t->properties->ns, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(t->properties->ns->href),
               "http://www.w3.org/XML/1998/namespace");
  // Every child is removed, leaving the children list empty.
  xml::removeChildren(cell);
  EXPECT_EQ(cell->children, nullptr);
}

TEST(XmlNode, StringValueJoinsDescendantText) {
  XmlDocument doc = parse("<si><r><t>ab</t></r><r><t>c&amp;</t></r>d</si>");
  // Text from all descendants is joined in document order with entities decoded: "ab" + "c&" +
  // "d".
  EXPECT_EQ(xml::stringValue(doc.root()), "abc&d");
}

}  // namespace
}  // namespace velquin
