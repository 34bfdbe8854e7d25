// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/Checksum.h"
#include "library/detection/TaxCodeDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// Each row is checked in both scanning modes as "category lo hi value", where lo and hi are UTF-16
// offsets, so "CF: " moves the code to 4..20. A letter or digit touching either end drops the
// match, but an accented letter after does not. Look-alikes such as U+017F and the Kelvin sign are
// not read as ASCII letters.
TEST(TaxCodeDetector, Cases) {
  const Case cases[] = {
      {"man", "CF: RSSMRA85T10A562S.", {"taxCode 4 20 RSSMRA85T10A562S"}},
      {"woman (day + 40)", "BNCGLI90A41H501E", {"taxCode 0 16 BNCGLI90A41H501E"}},
      {"homonym letter in the day field", "RSSMRA85T1LA562V", {"taxCode 0 16 RSSMRA85T1LA562V"}},
      {"lower case", "rssmra85t10a562s", {"taxCode 0 16 rssmra85t10a562s"}},
      {"mixed case", "RssMra85t10A562s", {"taxCode 0 16 RssMra85t10A562s"}},
      {"wrong check letter", "RSSMRA85T10A562T", {}},
      {"glued to a letter before", "XRSSMRA85T10A562S", {}},
      {"glued to a digit after", "RSSMRA85T10A562S1", {}},
      {"accented letter after is fine", "RSSMRA85T10A562S\xC3\xA8", {"taxCode 0 16 RSSMRA85T10A562S"}},
      {"U+017F for S", "R\xC5\xBFSMRA85T10A562S", {}},
      {"Kelvin sign for K", "\xE2\x84\xAASSMRA85T10A562S", {}},
      {"Arabic-Indic digit", "RSSMRA8\xD9\xA5T10A562S", {}},
  };
  testing::expectCasesInBothModes<TaxCodeDetector>(cases);
}

// Builds a code with the given day field and its right check letter.
std::u16string codeWithDay(const std::u16string& day) {
  // The fixed parts give 9 + 2 + 4 = 15 characters, and the appended check letter makes 16, so
  // only the day field decides whether the code is reported.
  std::u16string code = u"RSSMRA85T" + day + u"A562";
  code.push_back(*Checksum::taxCodeCheckCharacter(code));
  return code;
}

TEST(TaxCodeDetector, DayField) {
  struct Row {
    const char16_t* day;
    bool reported;
  };
  // Days 01–31 and 41–71 pass and everything around them fails. Letters are first read as digits
  // through the homonym table, so LM is 01, QL is 40 (refused), RN is 52 and 7M is 71 (both
  // accepted).
  const Row rows[] = {{u"00", false}, {u"01", true},  {u"31", true},  {u"32", false},
                      {u"40", false}, {u"41", true},  {u"71", true},  {u"72", false},
                      {u"99", false}, {u"LM", true},  {u"MM", true},  {u"QL", false},
                      {u"NN", true},  {u"7M", true},  {u"RN", true},  {u"PR", false},
                      {u"VV", false}, {u"SL", true}};
  for (const Row& row : rows) {
    const std::u16string code = codeWithDay(row.day);
    // An accepted day must give exactly one detection and a refused one none; the code is printed
    // as UTF-8 when a row fails.
    EXPECT_EQ(TaxCodeDetector().detect(code).size(), row.reported ? 1u : 0u) << testing::utf8(code);
  }
}

TEST(TaxCodeDetector, HomonymDigits) {
  const std::u16string letters = u"LMNPQRSTUV";
  // The letter at index d of LMNPQRSTUV must give back digit d, e.g. index 5, R, gives 5.
  for (int digit = 0; digit < 10; ++digit) EXPECT_EQ(TaxCodeDetector::omocodeDigit(letters[digit]), digit);
  EXPECT_EQ(TaxCodeDetector::omocodeDigit(u'O'), std::nullopt);
  // A letter outside the table, or the lower-case form of a table letter, gives no digit.
  EXPECT_EQ(TaxCodeDetector::omocodeDigit(u'l'), std::nullopt);
}

}  // namespace
}  // namespace velquin
