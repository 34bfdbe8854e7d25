// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "library/detection/Checksum.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf16;

TEST(Checksum, OddPositionTableIsThePublishedOne) {
  const int published[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8,
                           12, 14, 16, 10, 22, 25, 24, 23};
  // Digit k and letter k read the same table position. '0' and 'A' both give 1, and '9' and 'J'
  // both give 21.
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Checksum::taxCodeOddValue(static_cast<char16_t>(u'0' + k)), published[k]) << k;
  }
  for (int k = 0; k < 26; ++k) {
    EXPECT_EQ(Checksum::taxCodeOddValue(static_cast<char16_t>(u'A' + k)), published[k])
        << static_cast<char>('A' + k);
  }
  // Lower-case letters, punctuation and non-ASCII code points all give nullopt. Only ASCII digits
  // and capital letters have a value.
  for (char16_t other : {u'a', u'z', u' ', u'-', char16_t(0x017F), char16_t(0x212A), char16_t(0x0660)}) {
    EXPECT_EQ(Checksum::taxCodeOddValue(other), std::nullopt) << int(other);
  }
}

TEST(Checksum, IBAN) {
  struct Case {
    const char* iban;
    bool valid;
  };
  // Letter case does not matter. A changed check pair or last digit fails. Spaces and hyphens are
  // not skipped but rejected, unlike in passesLuhn.
  const Case cases[] = {
      {"IT60X0542811101000000123456", true},
      {"DE89370400440532013000", true},
      {"GB82WEST12345698765432", true},
      {"NO9386011117947", true},
      {"LC55HEMM000100010012001200023015", true},
      {"SM86U0322509800000000270100", true},
      {"VA59001123000012345678", true},
      {"it60x0542811101000000123456", true},
      {"It60X0542811101000000123456", true},
      {"IT61X0542811101000000123456", false},
      {"IT60X0542811101000000123457", false},
      {"IT60 X054 2811 1010 0000 0123 456", false},
      {"IT60-X054-2811-1010-0000-0123-456", false},
      {"IT60X05428111010000001234É6", false},
      {"IT60X054281110100000012345\xC3\x9F", false},
      {"0001", false},
      {"AB01", false},
      {"", false},
      // Any five-character input whose remainder is one passes: no length test here.
      {"00011", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Checksum::isValidIBAN(utf16(c.iban)), c.valid) << c.iban;
  // Four characters never pass, whatever they are.
  for (int n = 0; n < 10000; n += 7) {
    char four[5];
    // %04d pads with zeros, so every string is exactly four characters. The fifth byte holds the
    // terminating NUL.
    std::snprintf(four, sizeof four, "%04d", n);
    EXPECT_FALSE(Checksum::isValidIBAN(utf16(four)));
  }
  // Arabic-Indic digits have values but are not ASCII.
  EXPECT_FALSE(Checksum::isValidIBAN(u"IT\u0666\u0660X0542811101000000123456"));
}

TEST(Checksum, TaxCodeCheckCharacter) {
  struct Case {
    const char* firstFifteen;
    std::optional<char16_t> check;
  };
  // The function takes exactly fifteen units. Fourteen or sixteen units, a hyphen, a space or a
  // non-ASCII unit give nullopt. Lower case gives the same character as upper case. A letter where
  // a digit usually stands still yields a character: 'L' in place of '0' gives 'V'.
  const Case cases[] = {
      {"RSSMRA85T10A562", u'S'},
      {"BNCGLI90A41H501", u'E'},
      {"RSSMRA85T1LA562", u'V'},
      {"rssmra85t10a562", u'S'},
      {"RSSMRA85T10A56", std::nullopt},
      {"RSSMRA85T10A562S", std::nullopt},
      {"RSSMRA85T10A56-", std::nullopt},
      {"-SSMRA85T10A562", std::nullopt},
      {"RSSMRA85T10A5 2", std::nullopt},
      {"\xC3\x9FSSMRA85T10A562", std::nullopt},
      {"R\xC3\x9FSMRA85T10A562", std::nullopt},
      {"RSSMRA8\xD9\xA5T10A562", std::nullopt},
      {"RSSMRA\xD9\xA5" "5T10A562", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Checksum::taxCodeCheckCharacter(utf16(c.firstFifteen)), c.check) << c.firstFifteen;
  }
  // U+017F and the Kelvin sign are not judged as "S" and "K".
  EXPECT_EQ(Checksum::taxCodeCheckCharacter(u"R\u017FSMRA85T10A562"), std::nullopt);
  EXPECT_EQ(Checksum::taxCodeCheckCharacter(u"\u212ASSMRA85T10A562"), std::nullopt);
}

TEST(Checksum, VATNumber) {
  struct Case {
    const char* digits;
    bool valid;
  };
  // Exactly eleven digits are needed. Ten or twelve units, a space or a letter make the number
  // invalid.
  const Case cases[] = {
      {"01234560017", true},
      {"00000001008", true},
      {"11111111206", true},
      {"12345678887", true},
      {"12345679992", true},
      {"07654321012", true},
      {"12345678903", true},
      {"01234560018", false},
      {"0123456001", false},
      {"012345600170", false},
      {"0123456 0017", false},
      {"0123456001A", false},
      {"", false},
      // 1000000000 sums to 1: check digit 9. 5500000000 sums to 5 + (10 - 9):
      // check digit 4. A sum that is a multiple of ten needs 0.
      {"10000000009", true},
      {"55000000004", true},
      {"55000000000", false},
      {"00000000000", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Checksum::isValidVATNumber(utf16(c.digits)), c.valid) << c.digits;
  // Digits of other scripts count by their values.
  EXPECT_TRUE(Checksum::isValidVATNumber(u"\u0660\u0661234560017"));
}

TEST(Checksum, Luhn) {
  struct Case {
    const char* number;
    bool passes;
  };
  // The check character ends in the right-most place, and every second digit counting from there
  // is doubled. For "18", the 1 doubles to 2, and 2 + 8 = 10 passes. For "81", the 8 doubles to
  // 16, which counts as 7, and 7 + 1 = 8 fails. Spaces and hyphens are skipped, but input made
  // only of them, or of letters, fails.
  const Case cases[] = {
      {"4111111111111111", true},
      {"5555555555554444", true},
      {"378282246310005", true},
      {"3530111333300000", true},
      {"6759649826438453", true},
      {"36227206271667", true},
      {"2223000048410010", true},
      {"4222222222222", true},
      {"1234567812345670", true},
      {"4111 1111 1111 1111", true},
      {"4111-1111-1111-1111", true},
      {"4111111111111112", false},
      {"0", true},
      {"", false},
      {"abcd", false},
      {" - ", false},
      {"18", true},
      {"81", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Checksum::passesLuhn(utf16(c.number)), c.passes) << c.number;
  // With its first character replaced by a non-ASCII code point, the number still passes, so
  // digits are not limited to ASCII here.
  EXPECT_TRUE(Checksum::passesLuhn(u"\uFF14111111111111111"));
}

}  // namespace
}  // namespace velquin
