// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "library/detection/TextNormalizer.h"

namespace velquin {
namespace {

// The members are U+00A0, U+202F, U+205F, U+3000 and the eleven units U+2000 through U+200A. Each
// one, placed between two letters, must become an ordinary space; on failure the unit is printed
// in hex.
TEST(TextNormalizer, ReplacesEverySpaceMemberWithASpace) {
  std::u16string members{0x00A0, 0x202F, 0x205F, 0x3000};
  for (char16_t unit = 0x2000; unit <= 0x200A; ++unit) members.push_back(unit);
  for (char16_t unit : members) {
    const std::u16string text{u'a', unit, u'b'};
    EXPECT_EQ(TextNormalizer::normalize(text), u"a b") << std::hex << int(unit);
  }
}

// U+2212, U+FE58, U+FE63, U+FF0D and U+2010 through U+2015 must each turn into U+002D between two
// digits.
TEST(TextNormalizer, ReplacesEveryDashMemberWithAHyphenMinus) {
  std::u16string members{0x2212, 0xFE58, 0xFE63, 0xFF0D};
  for (char16_t unit = 0x2010; unit <= 0x2015; ++unit) members.push_back(unit);
  for (char16_t unit : members) {
    const std::u16string text{u'1', unit, u'2'};
    EXPECT_EQ(TextNormalizer::normalize(text), u"1-2") << std::hex << int(unit);
  }
}

TEST(TextNormalizer, ReplacesTypographicQuotesWithTypedOnes) {
  // The single typographic quotes and U+02BC become U+0027, and the three double quotes become
  // U+0022.
  const std::u16string apostrophes{0x2018, 0x2019, 0x201B, 0x02BC};
  for (char16_t unit : apostrophes) {
    EXPECT_EQ(TextNormalizer::normalize(std::u16string{u'D', unit, u'A'}), u"D'A") << std::hex << int(unit);
  }
  const std::u16string doubleQuotes{0x201C, 0x201D, 0x201F};
  for (char16_t unit : doubleQuotes) {
    EXPECT_EQ(TextNormalizer::normalize(std::u16string{unit, u'x'}), u"\"x") << std::hex << int(unit);
  }
}

TEST(TextNormalizer, LeavesNeighboursAndOtherCharactersUnchanged) {
  // Right outside the ranges, zero-width and soft characters, line breaks, tabs,
  // other scripts, a valid surrogate pair, and ASCII.
  const std::u16string unchanged =
      u"\u200B\u00AD\u1680\u2016\u200F\u2009x\u00A1\u2060\uFE57\uFE59\uFE62\uFE64\uFF0C\uFF0E"
      u"\u2211\u2213\u205E\u2060\u3001\u202E\u2030\t\n\r\u2028\u2029 -\U0001F600e\u0301\u00DF";
  // The text sits right next to each range, e.g. U+200B after U+200A, U+2016 after U+2015, U+FE57
  // and U+FE59 around U+FE58, and U+2211 and U+2213 around U+2212. Only index 5, U+2009, lies
  // inside one.
  std::u16string expected = unchanged;
  expected[5] = u' ';  // U+2009 is a member.
  EXPECT_EQ(TextNormalizer::normalize(unchanged), expected);
}

// Length never changes because each lone surrogate becomes one U+FFFD. In D800 D800 DC00 the first
// unit is lone and the second pairs with DC00, giving U+FFFD then U+10000.
TEST(TextNormalizer, KeepsLengthAndReplacesLoneSurrogates) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"", u""},
      {std::u16string{u'a', char16_t(0xD800), u'b'}, u"a\uFFFDb"},
      {std::u16string{u'a', char16_t(0xDC00), u'b'}, u"a\uFFFDb"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, u"\uFFFD\uFFFD"},
      {std::u16string{char16_t(0xD83D)}, u"\uFFFD"},
      {std::u16string{char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDE00)}, u"\U0001F600\uFFFD"},
      {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, u"\uFFFD\U00010000"},
      {u"IT60\u00A0X054\u2013", u"IT60 X054-"},
  };
  for (const Case& c : cases) {
    const std::u16string normalized = TextNormalizer::normalize(c.text);
    // Offsets found in the normalized text stay valid in the input because the sizes match.
    EXPECT_EQ(normalized.size(), c.text.size());
    EXPECT_EQ(normalized, c.expected);
  }
}

}  // namespace
}  // namespace velquin
