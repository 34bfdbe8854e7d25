// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/ContextWords.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/detection/support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf16;

// contextRoles returns the bitwise union of every role a word has, such as "numero" carrying
// three. An unknown word, the empty word and a repeated known word all give 0, so only whole known
// words match.
TEST(ContextWords, RolesAreFoundCaseAndAccentBlind) {
  const struct {
    const char* word;
    std::uint32_t roles;
  } cases[] = {
      {"Tel", kPhoneWord | kOrdinary},
      {"WHATSAPP", kPhoneWord},
      {"fattura", kCodeLabel},
      {"n", kNumberLabel},
      {"Nov", kMonth | kOrdinary},
      {"Jan", kMonth},
      {"pdf", kFileEnding},
      {"Visa", kCardBrand},
      {"Latn", kLocaleModifier},
      {"dott.ssa", kWordTitle},
      {"Spett.le", kWordTitle},
      {"dr", kDottedTitle | kWordTitle},
      {"Università", kPlace},
      {"Lunedì", kOrdinary | kCalendarName},
      {"Settembre", kMonth | kOrdinary | kCalendarName},
      {"Set", kMonth | kOrdinary},
      {"numero", kPhoneWord | kCodeNumberWord | kOrdinary},
      {"MC", kCardBrand},
      {"testcase", kRecordSegment},
      {"Regular", kFontStyle},
      {"Gentile", kGreeting},
      {"Rossi", 0},
      {"", 0},
      {"telefonotelefonotelefono", 0},
  };
  // The expected value is compared as a whole mask, so a role the word has but the case omits
  // would also fail the test.
  for (const auto& c : cases) EXPECT_EQ(contextRoles(utf16(c.word)), c.roles) << c.word;
}

// The role word may stand before or after the value, as a key in snake or camel case, or as a
// camel-case word taken whole. Words on other lines, or a role word buried inside a longer word,
// do not count.
TEST(ContextWords, LineHoldsRoleReadsWordsAndKeysOnTheSameLineOnly) {
  const struct {
    const char* name;
    const char* text;
    const char* value;
    bool holds;
  } cases[] = {
      {"word before", "Cell. 333.1234567", "333.1234567", true},
      {"word after", "Rif. 02 12345678 (centralino)", "02 12345678", true},
      {"key in snake case", "MOBILE_PHONE=3331234567", "3331234567", true},
      {"key in camel case", "callerId=+393331234567", "+393331234567", true},
      {"word in camel case whole", "WhatsApp: wa.me/393331234567", "393331234567", true},
      {"no phone word", "Fattura 0212345678", "0212345678", false},
      {"phone word on the line before", "Tel:\n0212345678", "0212345678", false},
      {"phone word on the line after", "0212345678\nfax", "0212345678", false},
      {"phone word inside a longer word", "telephoned 0212345678 telex", "0212345678", false},
  };
  for (const auto& c : cases) {
    const std::u16string text = utf16(c.text);
    const std::u16string value = utf16(c.value);
    // If the value is absent, find returns npos, which becomes -1 as a signed 64-bit number and
    // fails the assertion below.
    const auto start = static_cast<std::int64_t>(text.find(value));
    ASSERT_GE(start, 0) << c.name;
    // The end passed is one past the value's last unit.
    EXPECT_EQ(lineHoldsRole(text, start, start + static_cast<std::int64_t>(value.size()), kPhoneWord), c.holds)
        << c.name;
  }
}

// "Numero" followed by a code label such as "ordine" or "pratica" stops counting as a phone word.
// A separate phone word later on the same line, such as "tel.", still makes the line hold one.
TEST(ContextWords, NumeroBeforeACodeLabelIsNoPhoneWord) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"Numero: 0212345678", true},
      {"Numero di telefono 0212345678", true},
      {"Numero ordine 0212345678", false},
      {"numero_pratica=0212345678", false},
      {"Numero ordine 0212345678, tel.", true},
  };
  for (const auto& c : cases) {
    const std::u16string text = utf16(c.text);
    const auto start = static_cast<std::int64_t>(text.find(u"0212345678"));
    // 10 is the length of "0212345678".
    EXPECT_EQ(lineHoldsPhoneWord(text, start, start + 10), c.holds) << c.text;
  }
}

TEST(ContextWords, LineHoldsRoleReadsAtMost160UnitsEachWay) {
  // In farAway the value starts at 204, so "tel" ends 201 units before it, past the 160-unit
  // reach. In near the value starts at 104, and "tel" lies well within reach.
  const std::u16string farAway = u"tel " + std::u16string(200, u' ') + u"0212345678";
  const std::u16string near = u"tel " + std::u16string(100, u' ') + u"0212345678";
  const auto at = [](const std::u16string& text) { return static_cast<std::int64_t>(text.find(u"0212345678")); };
  EXPECT_FALSE(lineHoldsRole(farAway, at(farAway), at(farAway) + 10, kPhoneWord));
  EXPECT_TRUE(lineHoldsRole(near, at(near), at(near) + 10, kPhoneWord));
}

}  // namespace
}  // namespace velquin
