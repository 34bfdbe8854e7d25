// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/IBANDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// "IBAN " puts the grouped IBAN at 5, and its 33 units end it at 38. An IBAN needs a known
// country, its exact length and correct check digits, groups split by single spaces, and nothing
// glued on either side. Check digits in another script, even outside the BMP, are refused.
TEST(IBANDetector, Cases) {
  const Case cases[] = {
      {"plain", "IT60X0542811101000000123456", {"iban 0 27 IT60X0542811101000000123456"}},
      {"groups of four with single spaces", "IBAN IT60 X054 2811 1010 0000 0123 456 grazie",
       {"iban 5 38 IT60 X054 2811 1010 0000 0123 456"}},
      {"two spaces between groups", "IT60  X054 2811 1010 0000 0123 456", {}},
      {"lower case", "it60x0542811101000000123456", {"iban 0 27 it60x0542811101000000123456"}},
      {"followed by a letter", "IT60X0542811101000000123456A", {}},
      {"followed by a digit", "IT60X05428111010000001234567", {}},
      {"followed by an accented letter", "IT60X0542811101000000123456\xC3\xA8", {}},
      {"followed by a combining mark", "IT60X0542811101000000123456\xCC\x81", {}},
      {"followed by a space and more text", "IT60X0542811101000000123456 ABCD",
       {"iban 0 27 IT60X0542811101000000123456"}},
      {"followed by punctuation", "(IT60X0542811101000000123456).", {"iban 1 28 IT60X0542811101000000123456"}},
      {"preceded by a letter", "xIT60X0542811101000000123456", {}},
      {"country outside the table", "ZZ60X0542811101000000123456", {}},
      {"one character short", "IT60X054281110100000012345", {}},
      {"wrong check digits", "IT61X0542811101000000123456", {}},
      {"other countries",
       "GB82WEST12345698765432; NO9386011117947; LC55HEMM000100010012001200023015",
       {"iban 0 22 GB82WEST12345698765432", "iban 24 39 NO9386011117947",
        "iban 41 73 LC55HEMM000100010012001200023015"}},
      {"check digits in another script", "IT\xD9\xA6\xD9\xA0X0542811101000000123456", {}},
      {"check digits outside the BMP", "IT\xF0\x9D\x9F\xBC\xF0\x9D\x9F\xB6X0542811101000000123456", {}},
      // The candidate runs on through "DE8937040"; the DE IBAN after it is found.
      {"an IBAN right after another", "IT60X0542811101000000123456 DE89370400440532013000",
       {"iban 0 27 IT60X0542811101000000123456", "iban 28 50 DE89370400440532013000"}},
      {"SM then VA", "IBAN SM86U0322509800000000270100 e VA59001123000012345678",
       {"iban 5 32 SM86U0322509800000000270100", "iban 35 57 VA59001123000012345678"}},
      // The candidate starts at "AB12", which is no country: the IBAN inside it is found.
      {"inside a rejected candidate", "Rif. AB12 IT60 X054 2811 1010 0000 0123 456 fine",
       {"iban 10 43 IT60 X054 2811 1010 0000 0123 456"}},
  };
  // Both modes must also find an IBAN that starts inside a rejected or overlong candidate, as the
  // last three cases require.
  testing::expectCasesInBothModes<IBANDetector>(cases);
}

// The table holds 77 codes. countryLength gives a country's full IBAN length, and nothing for a
// code outside the table, in lower case, or of the wrong length.
TEST(IBANDetector, CountryTable) {
  EXPECT_EQ(IBANDetector::countryCount(), 77u);
  struct Row {
    const char16_t* code;
    std::optional<int> length;
  };
  const Row rows[] = {{u"AD", 24}, {u"IT", 27}, {u"LC", 32}, {u"NO", 15}, {u"XK", 20},
                      {u"VA", 22}, {u"MT", 31}, {u"US", std::nullopt}, {u"it", std::nullopt},
                      {u"I", std::nullopt}, {u"ITA", std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(IBANDetector::countryLength(row.code), row.length);
}

}  // namespace
}  // namespace velquin
