// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <ostream>
#include <thread>
#include <vector>

#include "library/office/XmlBudget.h"
#include "library/office/XmlNode.h"

namespace velquin {
namespace {

// Writes depth opening tags, then depth closing tags. For example, nested(2) is "<e><e></e></e>".
// nested(300) is the TooDeep case.
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

struct RefusedCase {
  const char* name;
  std::string bytes;

  // Lets gtest print a failing parameter by its name instead of dumping its bytes.
  friend void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }
};

class XmlDocumentRefuses : public testing::TestWithParam<RefusedCase> {};

// Every input must fail both parse modes and the standalone check, so no entry point accepts what
// another refuses.
TEST_P(XmlDocumentRefuses, InBothModesAndByTheCheck) {
  EXPECT_FALSE(XmlDocument::parse(GetParam().bytes, XmlParseMode::dropBlankText));
  EXPECT_FALSE(XmlDocument::parse(GetParam().bytes, XmlParseMode::keepWhitespace));
  EXPECT_FALSE(XmlDocument::isWellFormed(GetParam().bytes));
}

// The name generator turns each case name into a test name, so names must stay unique and valid
// identifiers. Any DOCTYPE is refused, even one with no entities, and so are an undefined entity
// and a depth of 300.
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlDocumentRefuses,
    testing::Values(
        RefusedCase{"Empty", ""},
        RefusedCase{"Unclosed", "<a><b></a>"},
        RefusedCase{"NoRoot", "<?xml version=\"1.0\"?>"},
        RefusedCase{"TwoRoots", "<a/><b/>"},
        RefusedCase{"Doctype", "<!DOCTYPE a><a/>"},
        RefusedCase{"DoctypeWithInternalEntity",
                    "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        RefusedCase{"BillionLaughs",
                    "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;&l;&l;&l;&l;\">"
                    "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">]><a>&l3;</a>"},
        RefusedCase{"ExternalEntity",
                    "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>"},
        RefusedCase{"ExternalDtd",
                    "<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a/>"},
        RefusedCase{"UndefinedEntity", "<a>&undefined;</a>"},
        RefusedCase{"TooDeep", nested(300)}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(XmlDocument, ChecksPartsPastTheTreeBudgetWithoutRefusingThem) {
  std::string large = "<r>";
  // i runs from 0 through kMaxXmlTreeNodes inclusive. That makes kMaxXmlTreeNodes + 1 children
  // plus the root.
  for (std::int64_t i = 0; i <= kMaxXmlTreeNodes; ++i) large += "<e/>";
  large += "</r>";
  EXPECT_FALSE(XmlDocument::parse(large, XmlParseMode::dropBlankText));
  EXPECT_TRUE(XmlDocument::isWellFormed(large));
  EXPECT_TRUE(XmlDocument::isWellFormed("<?xml version=\"1.0\"?>\n<a x=\"&quot;\">&amp;&#65;<![CDATA[<]]><!--c--></a>"));
}

TEST(XmlDocument, ModesDifferInWhitespaceOnlyTextBetweenElements) {
  // Three whitespace-only text nodes sit between the elements. dropBlankText keeps t and u (2
  // children), and keepWhitespace also keeps the three text nodes (5). The spaces inside t are not
  // between elements, so they survive.
  const std::string bytes = "<r>\n  <t>  </t>\n  <u>a</u>\n</r>";
  auto dropped = XmlDocument::parse(bytes, XmlParseMode::dropBlankText);
  auto kept = XmlDocument::parse(bytes, XmlParseMode::keepWhitespace);
  ASSERT_TRUE(dropped && kept);
  int droppedNodes = 0;
  for (xmlNode* n = dropped->root()->children; n != nullptr; n = n->next) ++droppedNodes;
  int keptNodes = 0;
  for (xmlNode* n = kept->root()->children; n != nullptr; n = n->next) ++keptNodes;
  EXPECT_EQ(droppedNodes, 2);
  EXPECT_EQ(keptNodes, 5);
  EXPECT_EQ(xml::stringValue(xml::firstChildElement(kept->root(), "t")), "  ");
}

TEST(XmlDocument, SerializesWithStandaloneDeclarationCompactAndUnformatted) {
  // The part is declared ISO-8859-1 with byte E8.
  auto doc = XmlDocument::parse(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"x&#9;y&#10;\"><e></e><f>\xE8</f></r>",
      XmlParseMode::keepWhitespace);
  ASSERT_TRUE(doc);
  // Serialising re-encodes to UTF-8 (E8 becomes C3 A8) and adds standalone="yes". It collapses
  // <e></e> to <e/>, writes tab and newline in attributes as character references, and ends with
  // one newline.
  EXPECT_EQ(doc->serialize(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<r a=\"x&#9;y&#10;\"><e/><f>\xC3\xA8</f></r>\n");
}

TEST(XmlDocument, ReadsUtf16WithByteOrderMark) {
  const std::u16string text = u"\uFEFF<r>\u00E8</r>";
  std::string bytes;
  // Emits each unit low byte first (UTF-16LE), so U+FEFF becomes the mark FF FE. With no
  // declaration present, that mark alone tells the parser the encoding.
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  auto doc = XmlDocument::parse(bytes, XmlParseMode::dropBlankText);
  ASSERT_TRUE(doc);
  EXPECT_EQ(xml::stringValue(doc->root()), "\xC3\xA8");
}

TEST(XmlDocument, ParsesFromManyThreadsAtOnce) {
  // Called once on this thread before any worker thread starts.
  initializeXmlParser();
  std::vector<std::thread> threads;
  std::vector<int> parsed(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &parsed] {
      for (int i = 0; i < 200; ++i) {
        auto doc = XmlDocument::parse("<r><c>" + std::to_string(i) + "</c></r>", XmlParseMode::keepWhitespace);
        // An iteration counts only if a valid part parses and a DOCTYPE part is still refused on
        // the same thread. Parser settings lost or leaking between threads would drop a count
        // below 200.
        if (doc && !XmlDocument::parse("<!DOCTYPE r><r/>", XmlParseMode::keepWhitespace)) ++parsed[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : parsed) EXPECT_EQ(count, 200);
}

}  // namespace
}  // namespace velquin
