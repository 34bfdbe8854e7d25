// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/PhoneDetector.h"
#include "support/DetectionTestSupport.h"
#include "support/MeasurementTables.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// The first-digit case traces like this: 800 123 456 is rejected, and 0549 123456 comes after 7
// units of "numero ", 11 units of the first number and 3 units of " e ". So it starts at 21 and
// its 11 units end it at 32.
TEST(PhoneDetector, Cases) {
  // Each case is a name, a text and the expected detections, written as kind, start, end and
  // value, with offsets in UTF-16 units. In the first case the accented word is 5 units and a
  // space follows, so the number starts at 6 and its 11 units end it at 17.
  const Case cases[] = {
      {"offset after a non-ASCII letter", "citt\xC3\xA0 333 1234567", {"phone 6 17 333 1234567"}},
      {"international", "Tel. +39 02 1234 5678", {"phone 5 21 +39 02 1234 5678"}},
      {"Milan landline", "chiamare lo 02 1234 5678 in orario", {"phone 12 24 02 1234 5678"}},
      {"Rome in brackets", "Ufficio (06) 1234 5678", {"phone 8 22 (06) 1234 5678"}},
      {"mobile", "cell 3331234567", {"phone 5 15 3331234567"}},
      {"plus with a foreign number", "US office +1 650 253 0000", {"phone 10 25 +1 650 253 0000"}},
      {"several on one line", "Tel 02 1234 5678, fax 06 8765 4321",
       {"phone 4 16 02 1234 5678", "phone 22 34 06 8765 4321"}},
      {"lines are separate", "333\n1234567", {}},
      {"dotted date", "Il 01.02.2024 alle 10", {}},
      {"dashed date", "01-02-2024", {}},
      {"short-year date", "01.02.24", {}},
      {"not a date: month 13", "data 01.13.2024", {"phone 5 15 01.13.2024"}},
      {"dotted number is not a date", "02.1234.5678", {"phone 0 12 02.1234.5678"}},
      {"first digit outside 0 and 3", "numero 800 123 456 e 0549 123456",
       {"phone 21 32 0549 123456"}},
      {"five digits", "tel 02123", {}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

// accepts judges a bare candidate and isDate a date-shaped string; both are static and see no
// surrounding text.
TEST(PhoneDetector, AcceptsAndIsDate) {
  struct Row {
    const char* candidate;
    bool accepted;
  };
  // The rows bound the digit count: 12345 and 01234 fail with five digits, 0212345 passes with
  // seven, 012345678901234 passes with fifteen and 0123456789012345 fails with sixteen. Numbers
  // opened by 800 or 212 fail, while the bracketed and plus forms pass.
  const Row rows[] = {
      {"333 1234567", true},       {"02 1234 5678", true},      {"+1 650 253 0000", true},
      {"(555) 123 4567", true},    {"+44 20 7946 0958", true},  {"800 123 456", false},
      {"212 555 1234", false},     {"12345", false},            {"0212345", true},
      {"01234", false},            {"0123456789012345", false}, {"012345678901234", true},
      {"\xEF\xBC\x90" "2 1234 5678", false},                    {"[02] 1234 5678", true},
  };
  for (const Row& row : rows) EXPECT_EQ(PhoneDetector::accepts(utf16(row.candidate)), row.accepted) << row.candidate;

  // These rows pin the date rules. The day must be 1 to 31 and the month 1 to 12, one or two
  // digits each, with a two- or four-digit year. Dot, slash and dash all separate the groups. A
  // fourth group, a leading plus or a three-digit first group makes the string not a date.
  const Row dates[] = {
      {"01.02.2024", true}, {"1.2.24", true},     {"31/12/2024", true},  {"01-02-24", true},
      {"32.01.2024", false}, {"00.01.2024", false}, {"01.13.2024", false}, {"01.00.2024", false},
      {"01.02.202", false}, {"02.1234.5678", false}, {"010.02.2024", false}, {"01.02", false},
      {"01.02.2024.1", false}, {"+01.02.2024", false},
  };
  for (const Row& row : dates) EXPECT_EQ(PhoneDetector::isDate(utf16(row.candidate)), row.accepted) << row.candidate;
}

// The last cases bound the suppression. A number after the date line is still found, and the
// offset shape without a time before it is a phone: "chiamare " is 9 units, so "07 -0700" spans 9
// to 17. When a dash splits the groups, the opening bracket stays in the value. State letters
// glued to a word no longer mark a ZIP code.
TEST(PhoneDetector, TimesVersionsAndZipCodesAreNotPhones) {
  // Each text gives a valid Italian number to the matcher; the text around it
  // shows it is a time's seconds and UTC offset, a package version in brackets
  // or a US ZIP+4 code.
  const Case cases[] = {
      {"mail date", "Date: Mon, 07 Mar 2022 10:00:07 -0700", {}},
      {"changelog trailer", " -- Jane Doe <jane@example.org>  Sat, 30 Jan 2021 23:47:07 -0500", {}},
      {"offset of ten hours", "Date: Tue, 05 Jul 2022 08:00:05 -1000", {}},
      {"offset ahead of UTC", "Date: Thu, 01 Sep 2022 09:15:03 +0530", {}},
      {"one-digit hour", "Date: Tue, 05 Jul 2022 8:00:05 -1000", {}},
      {"ISO date and time", "committed 2022-03-07T10:00:07 -0700", {}},
      {"two spaces before the offset", "Tue, 05 Jul 2022 08:00:05  -0800", {}},
      {"version with revision", "foo (0.99.30-4.1) unstable; urgency=medium", {}},
      {"tilde version", "foo (0~20200923.3-1) unstable; urgency=medium", {}},
      {"epoch", "libxrender (1:0.9.10-1.1) unstable; urgency=medium", {}},
      {"epoch with a long part", "xdotool (1:3.20130111.1-1) experimental; urgency=low", {}},
      {"short epoch version", "foo (1:2.3-4) unstable", {}},
      {"epoch and revision", "foo (1:0.23.22-1) unstable", {}},
      {"release candidate", "foo (3.20130111~rc1-1) unstable", {}},
      {"release candidate without revision", "foo (0.20200923~rc1) unstable", {}},
      {"revision with a security update", "argon2 (0~20171227-0.3+deb12u1) bookworm; urgency=medium", {}},
      {"digits after the dot", "libjson-perl (4.02000-2) unstable; urgency=medium", {}},
      {"native version", "software-properties (0.99.28.1) kinetic; urgency=medium", {}},
      {"ZIP+4 in Massachusetts", "Street, Fifth Floor, Boston, MA 02110-1301, USA.", {}},
      {"ZIP+4 after two spaces", "Inc., 51 Franklin St, Fifth Floor, Boston, MA  02110-1301  USA", {}},
      {"ZIP+4 in Connecticut", "Hartford, CT 06103-1234", {}},
      {"ZIP+4 in Florida", "Tampa, FL 33602-1234", {}},
      {"ZIP+4 in California", "Los Angeles, CA 90012-1234", {}},
      {"ZIP+4 in New York", "New York, NY 10001-2345", {}},
      {"a number after the date stays", "Sat, 30 Jan 2021 23:47:07 -0500, tel. 02 1234 5678",
       {"phone 38 50 02 1234 5678"}},
      {"without a time before it", "chiamare 07 -0700", {"phone 9 17 07 -0700"}},
      {"a dash before a four-digit group", "ufficio (02.1234-5678) orario", {"phone 8 21 (02.1234-5678"}},
      {"no comma before the state", "Boston MA 02110-1301", {}},
      {"state letters inside a word", "BostonMA 02110-1301", {"phone 9 19 02110-1301"}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

// Nothing here may be reported. A single detection in any of these texts fails the test, so a rule
// that finds more numbers must still leave each one empty.
TEST(PhoneDetector, PiecesOfOtherNumbersAndCodesAreNotPhones) {
  // Each text gives the matcher a valid Italian number that is part of a decimal,
  // a date line, a version, an identifier or a code after a label.
  const Case cases[] = {
      {"decimal below one", "0.958033", {}},
      {"decimal coordinate", "37.7749295,-122.4194155", {}},
      {"decimal comma", "valore 37,7749295", {}},
      {"negative decimal", "x = -382.722992", {}},
      {"decimals in a row", "[1 0 0 -1 382.722992 632.330017] Tm", {}},
      {"fraction of a decimal", "[1 0 0 -1 134.039001 61.706001] Tm", {}},
      {"integer part of a decimal", "0345678.25", {}},
      {"lone zero group", "/F17_0 9.9626 Tf", {}},
      {"bracketed lone zero", "/WhitePoint [0.964200 1.000000 0.824900]", {}},
      {"git date line", "Date:   Tue Nov 13 14:33:35 2007 -0800", {}},
      {"changelog date without offset", "Wed Aug 25 11:39:07 1999  Frank Warmerdam", {}},
      {"one-digit hour", "Date:   Thu May 3 1:18:02 2018 -0700", {}},
      {"protocol number", "prot. 0123456", {}},
      {"customer code", "Cod. cliente 03456789", {}},
      {"reference", "Rif.: 0345 678901", {}},
      {"invoice number", "Fattura n. 03456789", {}},
      {"ISBN", "ISBN 0-306-40615-2", {}},
      {"ZIP label", "ZIP: 02110-1301", {}},
      {"version label", "Version 0.42.19-1+deb12u5", {}},
      {"version with a security suffix", "pkg 0342.19-1+deb12u5", {}},
      {"octal constant after an identifier", "#define S_IFREG 0100000", {}},
      {"digits touching an underscore", "id_0612345678", {}},
      {"digits touching letters", "build0612345678x", {}},
      {"file name", "archives/xdg/2012-October/012525.html", {}},
      {"dotted version and a date", "Fix a case (present since 3.8.0 - 2013-08-26) where", {}},
      {"release heading", "## [1.0.0] - 2018-06-08", {}},
      {"pairs of decimals", "364.869 637.184 Td", {}},
      {"decimal after integers", "[1 0 0 -1 48 356.329987] Tm", {}},
      {"log time stamp", "    [3581736.601] (II) Printing all currently active device grabs:", {}},
      {"day and year after a month", "2.9.7: Nov 02 2017:", {}},
      {"Italian month", "Roma, 03 giugno 2024 ore 10", {}},
      {"digits counting up", "'0123456789',", {}},
      {"patch number and version", "  3974  9.0.0740  prop_add_list() gives multiple errors", {}},
      {"signed numbers", "/FontBBox {-32 -250 1048 750 }readonly def", {}},
      {"octal escapes", "(Copyright \\050c\\051 1997, 2009 American Mathematical Society)", {}},
      {"date before a clock time", "and '05-14 23:45'.", {}},
      {"ZIP+4 before the country", " 02110-1301, USA.", {}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

TEST(PhoneDetector, WrittenFormsStayFoundBesideLabelsAndDecimals) {
  // Labels such as Tel. n., Phone no. and numero are passed over rather than read as code labels.
  // "Tel. n. " is 8 units, so the first number spans 8 to 20. In the CSV rows only the phone cell
  // is taken, and the neighbouring decimals and date neither join it nor hide it. The final period
  // of a sentence stays out of the value.
  const Case cases[] = {
      {"after tel. n.", "Tel. n. 06 1234 5678", {"phone 8 20 06 1234 5678"}},
      {"after phone no.", "Phone no.: 0612345678", {"phone 11 21 0612345678"}},
      {"after numero", "il mio numero 347 1234567", {"phone 14 25 347 1234567"}},
      {"0039", "chiamare lo 0039 02 12345678", {"phone 12 28 0039 02 12345678"}},
      {"dashes", "06-12345678", {"phone 0 11 06-12345678"}},
      {"dots", "347.123.4567", {"phone 0 12 347.123.4567"}},
      {"one dot after an area code", "06.12345678", {"phone 0 11 06.12345678"}},
      {"one dot after a mobile prefix", "Cell. 347.1234567", {"phone 6 17 347.1234567"}},
      {"CSV cell before a decimal", "Mario Rossi,347 123 4567,45.123456,01/02/2024",
       {"phone 12 24 347 123 4567"}},
      {"CSV cell after a decimal", "45.123456,06-12345678,3.5", {"phone 10 21 06-12345678"}},
      {"a clock time then a number", "ore 10:30 tel. 02 1234 5678", {"phone 15 27 02 1234 5678"}},
      {"end of a sentence", "Chiamate lo 02 1234 5678.", {"phone 12 24 02 1234 5678"}},
      {"after a dash and a space", "Roma - 06 1234 5678", {"phone 7 19 06 1234 5678"}},
      {"after a label and a colon", "Tel:0612345678", {"phone 4 14 0612345678"}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

TEST(PhoneDetector, NationalNumbersOfOtherCountriesBesideAPhoneWordOrUnderAPhoneColumn) {
  // Each number shaped for another country is reported here because a phone word stands on its
  // line or heads its column. Offsets run over the whole text, newline included. The semicolon
  // header plus its newline is 29 units and "Rossi;Mario;" adds 12, so the number spans 41 to 53.
  const Case cases[] = {
      {"UK mobile after Mobile", "Mobile: 07400 123456", {"phone 8 20 07400 123456"}},
      {"UK mobile after Mob", "Mob 07911 123456", {"phone 4 16 07911 123456"}},
      {"UK mobile in an Italian sentence", "Il cellulare inglese di Tom \xC3\xA8 07400 123456.",
       {"phone 30 42 07400 123456"}},
      {"German mobile after Handy", "Handy: 0151 23456789", {"phone 7 20 0151 23456789"}},
      {"German mobile after Tel.", "Tel. 0176 12345678", {"phone 5 18 0176 12345678"}},
      {"German landline with a slash", "Telefon: 030/12345678", {"phone 9 21 030/12345678"}},
      {"Irish mobile", "Mobile 087 123 4567", {"phone 7 19 087 123 4567"}},
      {"UK and German number on one line", "Tel. 07400 123456 / Handy 0151 23456789",
       {"phone 5 17 07400 123456", "phone 26 39 0151 23456789"}},
      {"column of a semicolon contact list", "Cognome;Nome;Cellulare;Email\nRossi;Mario;07400 123456;m@x.it",
       {"phone 41 53 07400 123456"}},
      {"quoted column of an Outlook export",
       "\"First Name\",\"Last Name\",\"Mobile Phone\"\n\"Anna\",\"Berg\",\"0151 23456789\"",
       {"phone 55 68 0151 23456789"}},
      {"tab-separated workbook row", "Name\tHandy\nAnna Berg\t0176 12345678", {"phone 21 34 0176 12345678"}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

TEST(PhoneDetector, OtherCountriesNumbersWithoutAPhoneWordStayOut) {
  // These texts reuse shapes from the previous test without that backing. Numero names an order or
  // a column rather than a phone. A row longer than its header, or a value under Codice, loses the
  // link to Cellulare. A header below the number does not reach back to it.
  const Case cases[] = {
      {"no phone word on the line", "Build 0151 23456789 del 3 marzo", {}},
      {"version string", "version 07400 123456", {}},
      {"order number after Numero", "Numero ordine: 0151 23456789", {}},
      {"column headed Numero", "Cognome;Nome;Numero;Email\nRossi;Mario;0151 23456789;m@x.it", {}},
      {"row with other fields than its header", "Cognome;Nome;Cellulare\nRossi;Mario;Milano;0151 23456789", {}},
      {"number in another column", "Nome;Cellulare;Codice\nMario;;0151 23456789", {}},
      {"row above the header", "0151 23456789\nNome;Cellulare", {}},
      {"bug number in brackets", "(342795  getsockname call should be intercepted)", {}},
  };
  testing::expectCasesInBothModes<PhoneDetector>(cases);
}

TEST(PhoneDetector, TheRegionOfTheUsersLocaleIsReadToo) {
  // The region string adds national formats for that country. With US, the bracketed number after
  // "Phone: " is found from 7 to 21, fourteen units. With an empty region it is not found, and a
  // Ref. label removes it even with US.
  const std::u16string line = utf16("Phone: (650) 253-0000");
  for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
    EXPECT_EQ(describe(PhoneDetector(mode, "US").detect(line)),
              (std::vector<std::string>{"phone 7 21 (650) 253-0000"}));
    EXPECT_EQ(describe(PhoneDetector(mode, "").detect(line)), std::vector<std::string>{});
    EXPECT_EQ(describe(PhoneDetector(mode, "US").detect(utf16("Ref. (650) 253-0000"))), std::vector<std::string>{});
  }
  // The region list puts the user's own region first when it is US, and IT puts GB first. DE and
  // XX both give the same list as an empty region.
  EXPECT_EQ(regionsBesideItaly("US").front(), "US");
  EXPECT_EQ(regionsBesideItaly("IT").front(), "GB");
  EXPECT_EQ(regionsBesideItaly("DE"), regionsBesideItaly(""));
  EXPECT_EQ(regionsBesideItaly("XX"), regionsBesideItaly(""));
}

TEST(PhoneDetector, MeasurementTables) {
  // A table of coordinates holds no phone; a table mixing names, phones, decimals
  // and dates gives exactly its phones.
  for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
    // The comparison keeps order, so the phones must be reported in text order, with values equal
    // to table.phones element by element.
    EXPECT_TRUE(PhoneDetector(mode).detect(corpora::coordinatesCsv(1000)).empty());
    const corpora::MixedCsv table = corpora::mixedCsv(200);
    std::vector<std::u16string> found;
    for (const Detection& detection : PhoneDetector(mode).detect(table.text)) found.push_back(detection.value);
    EXPECT_EQ(found, table.phones);
  }
}

// Each Italian shape must survive every context that earlier tests use for look-alikes: a clock
// time, a mail date with offset, a Boston ZIP line, a package version and an open bracket.
TEST(PhoneDetector, ItalianShapesStayFoundInTheContextsOfLookAlikes) {
  const std::string shapes[] = {"(02) 1234 5678", "02.1234.5678", "+39 02 1234 5678", "06-12345678", "333 1234567"};
  struct Context {
    std::string before;
    std::string after;
  };
  const Context contexts[] = {{"", ""},
                              {"alle 10:00:07, tel. ", ""},
                              {"Mon, 07 Mar 2022 10:00:07 -0700, tel. ", ""},
                              {"Boston, MA ", ", USA"},
                              {"foo (0.99.30-4.1) unstable, tel. ", ""},
                              {"ufficio (", ") orario"}};
  for (const std::string& shape : shapes) {
    for (const Context& context : contexts) {
      // When the context ends in an open bracket, the expected value takes that bracket too and
      // starts one unit earlier, and shapes already in brackets are skipped there. With "ufficio
      // (" and 06-12345678, the value (06-12345678 spans 8 to 20.
      const bool bracketed = context.before.ends_with("(");
      if (bracketed && shape.starts_with("(")) continue;
      const std::string value = bracketed ? "(" + shape : shape;
      const std::size_t start = context.before.size() - (bracketed ? 1 : 0);
      // Byte lengths serve as UTF-16 offsets here because every shape and context is ASCII.
      const std::vector<std::string> expected{"phone " + std::to_string(start) + " " +
                                              std::to_string(start + value.size()) + " " + value};
      for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
        EXPECT_EQ(describe(PhoneDetector(mode).detect(utf16(context.before + shape + context.after))), expected)
            << context.before << shape << context.after;
      }
    }
  }
}

TEST(PhoneDetector, NulEndsALine) {
  // The matcher stops reading at a NUL: the text after it is matched on its own.
  std::u16string text = u"Tel. 02 1234 5678";
  // The NUL is pushed on its own because a u"" literal converted to u16string stops at its first
  // NUL. It still counts as one unit: the first number ends at 17, the NUL sits at 17, and after "
  // cell " the second number starts at 24.
  text.push_back(u'\0');
  text += u" cell 333 1234567";
  for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
    EXPECT_EQ(describe(PhoneDetector(mode).detect(text)),
              (std::vector<std::string>{"phone 5 17 02 1234 5678", "phone 24 35 333 1234567"}));
  }
}

TEST(PhoneDetector, ExtensionAfterATabBelongsToTheNumber) {
  // A tab may stand between a number and its extension label or digits.
  for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
    // Without the extension the number would span 8 to 20. The tab sits at 20 and the label starts
    // at 21, so an upper bound past 21 shows the range reaches into the extension.
    const auto found = PhoneDetector(mode).detect(u"Ufficio 02 1234 5678\text. 21");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].utf16Range.lowerBound, 8);
    EXPECT_GT(found[0].utf16Range.upperBound, 21);
  }
}

TEST(PhoneDetector, ARecurringLineIsFoundAtEveryPlace) {
  // The same stretch on several lines and at several offsets: every place is
  // reported at its own offsets.
  const std::u16string line = u"Ufficio 02 1234 5678 int. 21, fax 06 8765 4321";
  // There are four copies of the line, one after a "Sede: " prefix and one after an empty line. At
  // two detections each they give eight, and the default-constructed detector must agree with
  // plain mode.
  const std::u16string text = line + u"\n" + line + u"\nSede: " + line + u"\n\n" + line;
  const std::vector<std::string> once = describe(PhoneDetector().detect(line));
  ASSERT_EQ(once.size(), 2u);
  const std::vector<std::string> screened = describe(PhoneDetector().detect(text));
  EXPECT_EQ(screened, describe(PhoneDetector(ScanMode::plain).detect(text)));
  EXPECT_EQ(screened.size(), 8u);
}

}  // namespace
}  // namespace velquin
