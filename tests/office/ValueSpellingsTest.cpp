// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ValueSpellings.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

// Values and placeholders pair by position, so three of the six values map to [NAME]. The static
// instance is built on the first call and shared by both tests.
const ValueSpellings& spellings() {
  static const ValueSpellings instance(
      {u"anna.berg@example.com", u"Anna Berg", u"DE89 3704 0044 0532 0130 00", u"Zoë Park", u"+39 333 1234567", u"Ugo"},
      {u"[EMAIL]", u"[NAME]", u"[IBAN]", u"[NAME]", u"[PHONE]", u"[NAME]"});
  return instance;
}

struct Case {
  const char* text;
  const char* replaced;  // nullptr when no value stands in the text
  const char* encoded = nullptr;  // with percent-encoded placeholders, when it matters
};

// Link spellings found: %40 for @ in any letter case; +, %20 or nothing for a space; lower- or
// upper-case hex in UTF-8 escapes; and the IBAN with or without spaces. The phone matches from its
// digits, so %2B and a 00 prefix stay outside the placeholder. Not found: the three-letter value,
// a name split by an escape that is not UTF-8, and a name inside a longer word.
TEST(ValueSpellings, FindsEveryLinkSpellingOfAValue) {
  const Case cases[] = {
      {"anna.berg@example.com", "[EMAIL]"},
      {"https://crm.example/find?email=anna.berg%40example.com", "https://crm.example/find?email=[EMAIL]",
       "https://crm.example/find?email=%5BEMAIL%5D"},
      {"mailto:Anna.Berg%40Example.COM?subject=Hi", "mailto:[EMAIL]?subject=Hi"},
      {"q=Anna+Berg&x=1", "q=[NAME]&x=1"},
      {"/u/AnnaBerg/", "/u/[NAME]/"},
      {"/people/Anna%20Berg", "/people/[NAME]"},
      {"iban=DE89%203704%200044%200532%200130%2000", "iban=[IBAN]"},
      {"iban=DE89370400440532013000&x", "iban=[IBAN]&x"},
      {"?q=Zo%c3%ABPark", "?q=[NAME]"},
      {"?q=Zo%C3%AB%20Park", "?q=[NAME]"},
      {"tel:%2B39333%201234567", "tel:%2B[PHONE]"},
      {"a value cut by an escape that is no UTF-8: Anna%FFBerg", nullptr},
      {"a value too short to search for in a URL: Ugo", nullptr},
      {"other text, 100% plain", nullptr},
      // A value is no piece of a longer word; digits and signs may touch it.
      {"JoAnna Berg and Anna Bergman", nullptr},
      {"Tel. 0039333 1234567, ID 7Anna Berg", "Tel. 00[PHONE], ID 7[NAME]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const auto replaced = spellings().replaced(text);
    if (c.replaced == nullptr) {
      // The streamed message is evaluated only when the check fails, that is when a value is
      // present.
      EXPECT_FALSE(replaced.has_value()) << replaced->toStdString();
      EXPECT_TRUE(spellings().ranges(text).empty());
      continue;
    }
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->toStdString(), c.replaced);
    if (c.encoded != nullptr) {
      // With true as the second argument the placeholders are percent-encoded: [ as %5B and ] as
      // %5D.
      EXPECT_EQ(spellings().replaced(text, true)->toStdString(), c.encoded);
    }
    EXPECT_TRUE(spellings().mayHold(c.text)) << "the bytes of a text holding a value";
    // The ranges cover exactly what the placeholders replace.
    QString byRanges = text;
    const auto ranges = spellings().ranges(text);
    // Replacing from the last range back keeps each earlier start valid, since a placeholder
    // changes the length of everything after it.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
      byRanges.replace(range->start, range->length, range->placeholder);
    }
    EXPECT_EQ(byRanges, *replaced);
  }
}

// mayHold takes raw bytes yet matches as the text reads. Upper case, a UTF-8 no-break space,
// percent escapes and + all match. A name split across two <t> elements does not match, and
// neither does a similar-looking one.
TEST(ValueSpellings, BytesAreReadAsTheirTextIsRead) {
  const std::pair<std::string, bool> cases[] = {
      {"<t>anna.berg%40example.com</t>", true},
      {"<t>ANNA BERG</t>", true},
      {"<t>Anna\xC2\xA0" "Berg</t>", true},
      {"<t>Zo%C3%AB+Park</t>", true},
      {"<t>ZOË PARK</t>", true},
      {"<t>Anna</t><t>Berg</t>", false},
      {"<t>Hanna Borg</t>", false},
  };
  for (const auto& [bytes, holds] : cases) {
    EXPECT_EQ(spellings().mayHold(bytes), holds) << bytes;
  }
}

}  // namespace
}  // namespace velquin
