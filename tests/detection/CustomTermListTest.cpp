// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CustomTermList.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>
#include <string>
#include <vector>

namespace velquin {
namespace {

using Terms = std::vector<std::u16string>;

// UTF-8 only for failure messages; the UnicodeString aliases the given text read-only before
// toUTF8String appends to out.
std::string utf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// Runs of tab, no-break space, em space or line separator collapse to one space and the ends are
// trimmed, while U+200B is kept. Length counts grapheme clusters: e plus an acute is one and
// fails, and two emoji pass.
TEST(CustomTermListTest, NormalizedCollapsesWhiteSpaceAndNeedsTwoCharacters) {
  const std::vector<std::pair<std::u16string, std::optional<std::u16string>>> cases = {
      {u"Acme", u"Acme"},
      {u"  Progetto\tFenice \n", u"Progetto Fenice"},
      {u"Progetto  Fenice", u"Progetto Fenice"},
      {u"Citt\u00E0\u00A0\u2003Alta", u"Citt\u00E0 Alta"},
      {u"a\u2028b", u"a b"},
      {u"Ac\u200Bme", u"Ac\u200Bme"},
      {u"ab", u"ab"},
      {u"a", std::nullopt},
      {u" a ", std::nullopt},
      {u"e\u0301", std::nullopt},
      {u"\U0001F600", std::nullopt},
      {u"\U0001F600\U0001F600", u"\U0001F600\U0001F600"},
      {u"", std::nullopt},
      {u" \t\n\u00A0", std::nullopt},
  };
  for (const auto& [term, expected] : cases) {
    EXPECT_EQ(CustomTermList::normalized(term), expected) << utf8(term);
  }
  // The minimum length checked above is two.
  EXPECT_EQ(CustomTermList::minimumLength, 2u);
}

// A query matches regardless of case and accents, and its own extra spaces collapse, so "citta
// alta" finds Città Alta and "strasse" finds Straße. A space removed or a digit added makes it
// another term.
TEST(CustomTermListTest, ContainsIgnoresCaseAccentsAndExtraSpaces) {
  const Terms stored = {u"Citt\u00E0 Alta", u"Acme", u"Stra\u00DFe"};
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"acme", true},     {u"  ACME  ", true},  {u"citta   alta", true}, {u"CITTA\tALTA", true},
      {u"strasse", true},  {u"Acme2", false},    {u"a", false},          {u"", false},
      {u"Ac me", false},
  };
  for (const auto& [term, expected] : cases) {
    EXPECT_EQ(CustomTermList::contains(term, stored), expected) << utf8(term);
  }
  // Stored terms are compared as stored, not normalised again.
  EXPECT_FALSE(CustomTermList::contains(u"Acme Italia", {u"Acme  Italia"}));
  // An empty list contains nothing.
  EXPECT_FALSE(CustomTermList::contains(u"Acme", {}));
}

// Order is natural and ignores case, so 9 comes before 10 and 100. Terms equal but for case,
// accents or spacing keep only the first spelling. Running cleaned on its own result must return
// it unchanged.
TEST(CustomTermListTest, CleanedDropsInvalidAndRepeatedTermsAndSortsLikeFileNames) {
  struct Case {
    const char* what;
    Terms stored;
    Terms expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"numbers by value", {u"Progetto 10", u"Progetto 9", u"Progetto 100"},
       {u"Progetto 9", u"Progetto 10", u"Progetto 100"}},
      {"case does not decide", {u"cantiere", u"Banca", u"acme"}, {u"acme", u"Banca", u"cantiere"}},
      {"case does not decide, other casing", {u"CANTIERE", u"banca", u"Acme"}, {u"Acme", u"banca", u"CANTIERE"}},
      {"short and blank terms go", {u"a", u" ", u"\t\n", u"ok", u"x "}, {u"ok"}},
      {"spacing collapsed", {u"Progetto\tFenice", u"Citt\u00E0  Alta"}, {u"Citt\u00E0 Alta", u"Progetto Fenice"}},
      {"first spelling wins", {u"ACME", u"acme", u"\u00C1cme", u"Acm\u00E9"}, {u"ACME"}},
      {"equal but for case keep their order", {u"progetto 9", u"Progetto 9 "}, {u"progetto 9"}},
  };
  for (const Case& c : cases) {
    const Terms cleaned = CustomTermList::cleaned(c.stored, "en");
    EXPECT_EQ(cleaned, c.expected) << c.what;
    // The second pass checks that applying cleaned again changes nothing.
    EXPECT_EQ(CustomTermList::cleaned(cleaned, "en"), cleaned) << c.what << " (cleaning twice)";
  }
}

// A variant of a stored term that differs in case or accent leaves the list as it was. A new term
// is normalised and placed in sorted position. A term below the minimum length is ignored.
TEST(CustomTermListTest, AddingKeepsTheStoredSpelling) {
  const Terms stored = {u"Acme", u"Progetto 10"};
  EXPECT_EQ(CustomTermList::adding(u"ACME", stored, "en"), stored);
  EXPECT_EQ(CustomTermList::adding(u"\u00E1cme", stored, "en"), stored);
  EXPECT_EQ(CustomTermList::adding(u" Progetto   9 ", stored, "en"),
            (Terms{u"Acme", u"Progetto 9", u"Progetto 10"}));
  EXPECT_EQ(CustomTermList::adding(u"x", stored, "en"), stored);
  EXPECT_EQ(CustomTermList::adding(u"Banca", {}, "en"), (Terms{u"Banca"}));
  // An unclean stored list is cleaned on the way.
  EXPECT_EQ(CustomTermList::adding(u"Banca", {u"acme", u"ACME", u"z"}, "en"), (Terms{u"acme", u"Banca"}));
}

// An unknown locale still gives natural, case-blind order, as does the default locale.
TEST(CustomTermListTest, AnUnknownLocaleStillSortsAndTheDefaultLocaleWorks) {
  const Terms stored = {u"Progetto 10", u"progetto 9", u"Banca"};
  const Terms expected = {u"Banca", u"progetto 9", u"Progetto 10"};
  EXPECT_EQ(CustomTermList::cleaned(stored, "xx_YY"), expected);
  EXPECT_EQ(CustomTermList::cleaned(stored), expected);
  // With LANG=C the user's locale is en_US_POSIX, whose collation orders code
  // points with capitals first; the list still sorts like file names.
  const icu::Locale previous = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_EQ(CustomTermList::cleaned(stored), expected);
  EXPECT_EQ(CustomTermList::cleaned(stored, "en_US_POSIX"), expected);
  // The default locale is process-wide state, so it is restored for the tests that run afterwards.
  icu::Locale::setDefault(previous, status);
}

}  // namespace
}  // namespace velquin
