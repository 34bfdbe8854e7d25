// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/EncodedLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// One decoding case: a label, the input text, and the decoded text of each link encodedLinks
// returns, in order.
struct DecodingCase {
  const char* what;
  std::u16string text;
  std::vector<std::u16string> decoded;
};

// Only links with something to decode appear. Escapes in the path, query or fragment become
// characters, and a plus becomes a space only in a query or fragment. Escapes in the host, bare
// escapes outside a link and a link starting inside a word give no entry. Ill-formed or cut-off
// escapes are copied as written.
TEST(EncodedLinks, ReadsTheEncodedPartOfEachLinkDecoded) {
  const std::vector<DecodingCase> cases = {
      {"escape in a query", u"see https://news.example.com/u?email=anna.berg%40example.com.",
       {u"https://news.example.com/u?email=anna.berg@example.com"}},
      {"plus in a query and a fragment", u"https://x.example.com/s?q=Anna+Berg#Marco+Neri",
       {u"https://x.example.com/s?q=Anna Berg#Marco Neri"}},
      {"plus in a path stays", u"https://x.example.com/Anna+Berg/%20x", {u"https://x.example.com/Anna+Berg/ x"}},
      {"two-, three- and four-byte characters", u"www.example.it/citt%C3%A0/%E2%82%AC/%F0%9F%98%80",
       {u"www.example.it/citt\u00E0/\u20AC/\U0001F600"}},
      {"ill-formed escapes stay as written", u"https://x.example.com/a%ZZ%C3%28%E2%82%C0%80%2",
       {u"https://x.example.com/a%ZZ%C3(%E2%82%C0%80%2"}},
      {"mailto address and subject", u"<a href=\"MAILTO:anna+news%40example.com?subject=Ciao+Anna\">",
       {u"MAILTO:anna+news@example.com?subject=Ciao Anna"}},
      {"escapes in the host are left alone", u"https://anna%40example.com", {}},
      {"a plus that ends a query", u"https://x.example.com/a?b=c+", {u"https://x.example.com/a?b=c "}},
      {"plain link and bare escapes", u"https://x.example.com/a?b=c and anna%40example.com", {}},
      {"inside a word is no link", u"xhttps://x.example.com/%40", {}},
      {"two links", u"ftp://h/%41 (https://h/?q=%42+)", {u"ftp://h/A", u"https://h/?q=B "}},
  };
  for (const DecodingCase& c : cases) {
    std::vector<std::u16string> decoded;
    // The decoded texts are compared as one list, so both the number of links and their order
    // matter.
    for (const EncodedLink& link : encodedLinks(c.text)) decoded.push_back(link.decoded);
    EXPECT_EQ(decoded, c.decoded) << c.what;
  }
}

// Decoded ranges are offsets inside the decoded link, while source ranges are offsets in the whole
// text. The link starts at 2, so "%C3%A0" begins at 15. Decoded 13..18 ("à b@c") therefore maps
// back to 15..27, ending after the final "c".
TEST(EncodedLinks, MapsDecodedRangesToTheirSpelling) {
  const std::u16string text = u"u https://h/?q=%C3%A0+b%40c";
  const std::vector<EncodedLink> links = encodedLinks(text);
  ASSERT_EQ(links.size(), 1u);
  const EncodedLink& link = links[0];
  ASSERT_EQ(link.decoded, u"https://h/?q=\u00E0 b@c");
  EXPECT_EQ(link.sourceRange({13, 18}), (Utf16Range{15, 27}));
  // Decoded units 13 and 14 came from an escape and from a plus, so they span encoding. The "b" at
  // 15 and the plain prefix before 13 do not.
  EXPECT_TRUE(link.spansEncoding({13, 14}));
  EXPECT_TRUE(link.spansEncoding({14, 15}));
  EXPECT_FALSE(link.spansEncoding({15, 16}));
  EXPECT_FALSE(link.spansEncoding({0, 13}));
}

// One engine case: options, input text, and the category and UTF-8 value of each expected
// detection, in order.
struct EngineCase {
  const char* what;
  DetectionOptions options;
  std::u16string text;
  std::vector<std::tuple<DetectionCategory, std::string>> expected;
};

TEST(EncodedLinks, ValuesInLinksAreFoundOnTheirEncodedSpelling) {
  using C = DetectionCategory;
  // The first option member switches person names on, as personName results appear only under it.
  // The custom-term case puts its terms in the second member.
  const DetectionOptions names{true, {}};
  const std::vector<EngineCase> cases = {
      {"e-mail in a newsletter link", {}, u"Unsubscribe: https://news.example.com/u?email=anna.berg%40example.com",
       {{C::email, "anna.berg%40example.com"}}},
      {"IBAN with encoded spaces", {}, u"Paga qui: https://pay.example.it/p?iban=DE89%203704%200044%200532%200130%2000&t=1",
       {{C::iban, "DE89%203704%200044%200532%200130%2000"}}},
      {"name with plus for space", names, u"Cerca https://www.example.com/search?q=Anna+Berg",
       {{C::personName, "Anna+Berg"}}},
      {"phone and name in a CRM link", names,
       u"Scheda: https://crm.example.it/c?tel=%2B39%20349%20123%204567&nome=Laura+Bianchi",
       {{C::phone, "%2B39%20349%20123%204567"}, {C::personName, "Laura+Bianchi"}}},
      {"mailto with an encoded at", {}, u"<a href=\"mailto:marco.neri%40example.it\">scrivimi</a>",
       {{C::email, "marco.neri%40example.it"}}},
      {"custom term with an encoded space", {false, {u"Progetto Alba"}},
       u"Apri https://docs.example.it/view/Progetto%20Alba/piano.pdf", {{C::customTerm, "Progetto%20Alba"}}},
      {"a plus in a mailto address is the address's own", {}, u"mailto:anna+news@example.com",
       {{C::email, "anna+news@example.com"}}},
      {"escapes outside a link are not read", {}, u"scrivi ad anna.berg%40example.com", {}},
      {"a plus in a path is no space", names, u"https://www.example.com/people/Anna+Berg", {}},
      {"decoded text alone proves nothing", names, u"https://x.example.com/a%2Fb?id=42&lang=it", {}},
  };
  for (const EngineCase& c : cases) {
    std::vector<std::tuple<DetectionCategory, std::string>> found;
    for (const Detection& d : DetectionEngine(c.options).detect(c.text)) {
      // Each reported value must be the exact slice of the input at its range. Values found
      // through a link therefore come back in their encoded spelling, such as
      // "anna.berg%40example.com", not decoded.
      EXPECT_EQ(d.value, c.text.substr(d.utf16Range.lowerBound, d.utf16Range.length())) << c.what;
      found.emplace_back(d.category, utf8(d.value));
    }
    // The last cases show that decoding adds nothing on its own: escapes outside a link, a plus in
    // a path, and decoded text holding no value all give no detection.
    EXPECT_EQ(found, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velquin
