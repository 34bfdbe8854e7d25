// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlStream.h"

#include <gtest/gtest.h>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin {
namespace {

// The declaration XmlDocument::serialize writes, which each walk output must begin with.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// never selects no element, so a walk with it only copies. keep retains any element it is handed.
bool never(int, std::string_view) { return false; }
bool keep(xmlNode*) { return true; }

// Passing an output pointer makes walk write the copy. refused below passes none, so walk only
// reads.
std::string copied(std::string_view bytes, const XmlStream::Selector& select = never,
                   const XmlStream::Visitor& visit = keep) {
  std::string output;
  XmlStream::walk(bytes, select, visit, &output);
  return output;
}

// True only when walk throws AnalysisError with the expected case. A normal return or a different
// case gives false.
bool refused(std::string_view bytes, AnalysisError::Case as = AnalysisError::Case::unreadable) {
  try {
    XmlStream::walk(bytes, never, keep);
  } catch (const AnalysisError& error) {
    return error.errorCase() == as;
  }
  return false;
}

// Streaming must match the tree serialiser byte for byte. That covers escaping in attributes and
// text, preserved spaces, comments, processing instructions, CDATA and tab/newline/CR references.
// The second call hands each depth-1 element to keep, so a selected but unchanged element must
// also copy identically.
TEST(XmlStream, CopiesMarkupAsTheTreeWouldWriteIt) {
  const char* parts[] = {
      "<a xmlns=\"urn:m\" xmlns:r=\"urn:r\"><b r:id=\"x\" v=\"1 &amp; &lt;2&gt; &quot;q&quot;\"/>t &amp; &lt;u&gt;</a>",
      "<a><b xml:space=\"preserve\">  </b><!--note--><?pi data?><![CDATA[<raw>]]></a>",
      "<a v=\"tab&#9;line&#10;cr&#13;\">cr&#13;</a>",
  };
  for (const char* part : parts) {
    auto tree = XmlDocument::parse(part, XmlParseMode::keepWhitespace);
    ASSERT_TRUE(tree) << part;
    EXPECT_EQ(copied(part), tree->serialize()) << part;
    EXPECT_EQ(copied(part, [](int depth, std::string_view) { return depth == 1; }), tree->serialize()) << part;
  }
}

// The selector sees depth and local name without the prefix, and the visitor sees each si as a
// node. The first si is rewritten with one new t, and returning false for the second drops it. The
// new t takes the x: prefix, the old xml:space goes with the removed child, and unselected x:other
// passes through.
TEST(XmlStream, PickedElementsAreEditedOrDroppedWithTheirPrefixes) {
  const std::string part =
      "<x:sst xmlns:x=\"urn:m\"><x:si><x:t xml:space=\"preserve\">one</x:t></x:si><x:si><x:t>two</x:t></x:si>"
      "<x:other/></x:sst>";
  std::vector<std::string> seen;
  const std::string output = copied(
      part, [](int depth, std::string_view name) { return depth == 1 && name == "si"; },
      [&](xmlNode* item) {
        seen.push_back(xml::stringValue(item));
        if (seen.size() == 2) return false;
        xml::removeChildren(item);
        xml::appendChild(item, xml::newElement(item, "t", "1"));
        return true;
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(output, kDeclaration + "<x:sst xmlns:x=\"urn:m\"><x:si><x:t>1</x:t></x:si><x:other/></x:sst>\n");
  // The edited output must itself be well-formed XML.
  EXPECT_TRUE(XmlDocument::parse(output, XmlParseMode::keepWhitespace));
}

TEST(XmlStream, RefusesWhatItCannotReadOrWhatPassesTheBudget) {
  EXPECT_TRUE(refused(""));
  EXPECT_TRUE(refused("<a><b></a>"));
  EXPECT_TRUE(refused("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"));
  EXPECT_TRUE(refused("<a>&undefined;</a>"));
  // kMaxXmlPartBytes + 1 bytes is refused as tooLarge, not as unreadable.
  EXPECT_TRUE(refused(std::string(kMaxXmlPartBytes + 1, ' '), AnalysisError::Case::tooLarge)) << "past the byte budget";
  // 11 << 20 is 11,534,336 bytes of text in one node, which must also report tooLarge.
  EXPECT_TRUE(refused("<a>" + std::string(11 << 20, 'x') + "</a><b/>", AnalysisError::Case::tooLarge))
      << "a text node past libxml2's 10 MB";
}

}  // namespace
}  // namespace velquin
