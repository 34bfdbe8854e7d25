// SPDX-License-Identifier: GPL-3.0-or-later
// Recognised readings of identifiers with look-alike characters in the wrong
// class: repaired only where the identifier's own check then holds, and only in
// recognised text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/IBANFormats.h"
#include "library/detection/LookAlikes.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::expectReadingCases;
using testing::ReadingCase;
using testing::utf16;

// Runs the engine on text marked as recognised, so look-alike repairs may apply. Each detection is
// turned into its category, range and value.
std::vector<std::string> recognised(const char* text) {
  return describe(DetectionEngine().detect(utf16(text), TextOrigin::recognized));
}

// The same text with the engine's default origin, for comparing against the recognised reading.
std::vector<std::string> typed(const char* text) { return describe(DetectionEngine().detect(utf16(text))); }

// Each case gives what the recognised reading yields and, last, what the typed text yields. The
// range stays the original one while the value is the repaired spelling: "IT25 0030…" is reported
// at 6..39 as "IT25 O030…". Typed text gives nothing, except in the two cases with a fourth entry,
// where the identifier is reported as written.
TEST(LookAlikeRepair, MisreadIdentifiersAreFoundWithTheirCheckedValue) {
  const ReadingCase cases[] = {
      {"an Italian IBAN's check letter O read as 0", "IBAN: IT25 0030 6909 6061 0000 0012 345",
       {"iban 6 39 IT25 O030 6909 6061 0000 0012 345"}, {}},
      {"an Italian IBAN's check letter I read as 1", "IBAN: IT98 1030 6909 6061 0000 0012 345",
       {"iban 6 39 IT98 I030 6909 6061 0000 0012 345"}, {}},
      {"a plain IBAN with a check digit read as S as well", "Conto: IT2S00306909606100000012345",
       {"iban 7 34 IT25O0306909606100000012345"}, {}},
      {"a tax code's check letter I read as 1", "Codice fiscale: BNCLRA90A41F2051",
       {"taxCode 16 32 BNCLRA90A41F205I"}, {}},
      {"a tax code's 8 read as B beside homonym letters", "CF RSSMRAB5T10A5RNS",
       {"taxCode 3 19 RSSMRA85T10A5RNS"}, {}},
      {"a VAT number with O and S among its digits", "P.IVA: IT O1234S60017",
       {"vatNumber 7 21 IT 01234560017"}, {}},
      {"a card with S for 5", "Carta 5555 S555 5555 4444", {"paymentCard 6 25 5555 5555 5555 4444"}, {}},
      {"a card group 5968 read 596g", "Carta 4532 0151 596g 7232", {"paymentCard 6 25 4532 0151 5968 7232"}, {}},
      {"a card's last 9 read as q", "Carta 4532 0196 6543 210q", {"paymentCard 6 25 4532 0196 6543 2109"}, {}},
      {"a card's 6 read as b", "Carta 4532 019b 6543 2109", {"paymentCard 6 25 4532 0196 6543 2109"}, {}},
      {"an IMEI in groups with O for 0", "IMEI: 35 2O99OO 176148 1", {"deviceID 6 24 35 209900 176148 1"}, {}},
      {"an IMEI with I for 1", "IMEI: 35209900I761481", {"deviceID 6 21 352099001761481"},
       {"deviceID 6 21 35209900I761481"}},
      {"an IBAN's country code with a serif I read as T", "IBAN: TT40 G818 3835 5216 6253 2950 044",
       {"iban 6 39 IT40 G818 3835 5216 6253 2950 044"}, {}},
      {"an IBAN's country code with T read as 7 and its check letter O as 0", "IBAN: I723 0926 0089 5812 6109 7851 270",
       {"iban 6 39 IT23 O926 0089 5812 6109 7851 270"}, {}},
      {"an IBAN's country code with I read as l", "IBAN: lT60 X054 2811 1010 0000 0123 456",
       {"iban 6 39 IT60 X054 2811 1010 0000 0123 456"}, {}},
      {"an IBAN with a dotted zero read as @", "IBAN: IT60 X@54 2811 1010 0000 0123 456",
       {"iban 6 39 IT60 X054 2811 1010 0000 0123 456"}, {}},
      {"a tax code with dotted zeros read as @ and its check letter O as 0", "Codice fiscale: HYPZRO@3D@7M7950",
       {"taxCode 16 32 HYPZRO03D07M795O"}, {}},
      {"a tax code's check letter J read as )", "Codice fiscale: FQQFEH42L11G576)",
       {"taxCode 16 32 FQQFEH42L11G576J"}, {}},
      {"a tax code's 5 read as the homonym letter S beside an O for 0", "CF: BNCLRA90A41F2OSI",
       {"taxCode 4 20 BNCLRA90A41F205I"}, {}},
      {"a tax code with homonym letters read right stays as read", "CF: BNCLRA90A41F2LSS",
       {"taxCode 4 20 BNCLRA90A41F2LSS"}, {"taxCode 4 20 BNCLRA90A41F2LSS"}},
      {"a tax code's 5 read as S where a homonym letter may stand", "CF: XKAXQMS0A10C705V",
       {"taxCode 4 20 XKAXQM50A10C705V"}, {}},
      {"a tax code's I read as 1 and its check letter J as }", "CF: JPNPIR41C311448}",
       {"taxCode 4 20 JPNPIR41C31I448J"}, {}},
      {"an Italian IBAN's check letter J read as ]", "Conto: IT90]1558790068546240759815",
       {"iban 7 34 IT90J1558790068546240759815"}, {}},
      {"an Italian IBAN's check letter Z read as 7", "IBAN: IT14 7885 2546 8380 1070 4084 846",
       {"iban 6 39 IT14 Z885 2546 8380 1070 4084 846"}, {}},
      {"a card whose first 5 is read as $", "Carta: $316 3732 5811 7315", {"paymentCard 7 26 5316 3732 5811 7315"}, {}},
      {"an IBAN's country code with I read as [", "IBAN: [T53 V485 4841 9258 6268 6182 402",
       {"iban 6 39 IT53 V485 4841 9258 6268 6182 402"}, {}},
      {"an IBAN's I read as ( and its check letter D as 0", "Conto (T2304233795533747097046471",
       {"iban 6 33 IT23D4233795533747097046471"}, {}},
      {"an IBAN's check digits with a dotted zero read as \u00AE and 5 as S", "IBAN: IT\u00AES L829 6199 9718 0865 1644 622",
       {"iban 6 39 IT05 L829 6199 9718 0865 1644 622"}, {}},
      {"a British IBAN's bank code with S read as 5", "IBAN: GB82 WE5T 1234 5698 7654 32",
       {"iban 6 33 GB82 WEST 1234 5698 7654 32"}, {}},
      {"a misread tax code in parentheses", "(BNCLRA90A41F2051)", {"taxCode 1 17 BNCLRA90A41F205I"}, {}},
      {"a VAT number with | for 1", "P.IVA: 0|234560017", {"vatNumber 7 18 01234560017"}, {}},
      {"a card with \u00A7 for 5", "Carta 5555 \u00A7555 5555 4444", {"paymentCard 6 25 5555 5555 5555 4444"}, {}},
  };
  expectReadingCases(cases);
}

// Both origins must give nothing here. A repair is kept only when its result passes the
// identifier's own check, so a wrong check character is never repaired away.
TEST(LookAlikeRepair, ReadingsThatNoRepairMakesValidGiveNothing) {
  const char* const readings[] = {
      // One character off a valid identifier, with a look-alike in the wrong class...
      "IBAN: IT25 0030 6909 6061 0000 0012 346",
      "Codice fiscale: BNCLRA9OA41F205J",
      "Codice fiscale: BNCLRA90A41F2052",
      "P.IVA: I2345670018",
      "Carta 4111 1111 1111 11I2",
      "IMEI: 35 2O99OO 176148 2",
      // ... and without one.
      "IBAN: IT25 O030 6909 6061 0000 0012 346",
      "Codice fiscale: BNCLRA90A41F205J",
      "P.IVA: 12345670018",
      "Carta 4111 1111 1111 1112",
      "IBAN: TT40 G818 3835 5216 6253 2950 045",
      "IBAN: I723 0926 0089 5812 6109 7851 271",
      "Codice fiscale: HYPZRO@3D@7M7951",
      "Codice fiscale: FQQFEH42L11G577)",
      "CF: BNCLRA90A41F2OSJ",
      "P.IVA: 0|234560018",
      "CF: XKAXQMS0A10C705W",
      "Conto: IT90]1558790068546240759816",
      "Carta: $316 3732 5811 7316",
      "IBAN: [T53 V485 4841 9258 6268 6182 403",
      "Conto (T2304233795533747097046472",
      "(4111 1111 1111 111",
      // More wrong classes than the search tries.
      "IBAN: IT25 0030 69O9 6O61 OO00 0012 345",
      // A letter with no digit look-alike where a digit must stand.
      "IBAN: IT25 O030 69X9 6061 0000 0012 345",
  };
  for (const char* reading : readings) {
    EXPECT_EQ(recognised(reading), std::vector<std::string>{}) << reading;
    EXPECT_EQ(typed(reading), std::vector<std::string>{}) << reading << " (typed)";
  }
}

// Repairs never invent a country code or a label. Digit runs, order numbers and keys stay
// unreported unless a label or country code introduces them.
TEST(LookAlikeRepair, ReferencesAndKeysAreNeverMadeIntoIdentifiers) {
  const char* const readings[] = {
      // Digits alone never make an IBAN's country code ("17" is no "LT", "15" no "IS").
      "Rif. 1745 7613 0069 6118 2534 9099",
      "Rif. 1569 6585 7935 0555 0898 6262 21",
      // Eleven characters without "IT" or a VAT label are an order number.
      "Sales order SO130640605",
      "BO898640596",
      "Ordine n. 5O130640605 del 3 marzo",
      // A key of mixed letters and digits is no tax code a misreading made.
      "Product key HVYAKQGRT45W7PZU",
  };
  for (const char* reading : readings) {
    EXPECT_EQ(recognised(reading), std::vector<std::string>{}) << reading;
    EXPECT_EQ(typed(reading), std::vector<std::string>{}) << reading << " (typed)";
  }
  // The same order number after a VAT label or the country code is repaired.
  EXPECT_EQ(recognised("Partita IVA: 5O130640605"), std::vector<std::string>{"vatNumber 13 24 50130640605"});
  // After "IT", both the S and the O are repaired, giving the number reported from 4 to 18 with
  // its country code.
  EXPECT_EQ(recognised("VAT IT SO130640605"), std::vector<std::string>{"vatNumber 4 18 IT 50130640605"});
}

// A character the recogniser read against its shape (an O read as 0) was drawn
// as the other class: keeping it is a change from the drawing, turning it back
// is none, and a tax code takes at most two.
TEST(LookAlikeRepair, ATaxCodeCountsItsChangesFromWhatWasDrawn) {
  // The shape list holds offsets into the reading. In "Product key 6BZMRA80B02Z60BM" the code
  // starts at 12, so 19 is the 0 of "80".
  struct ShapeCase {
    const char* name;
    const char* reading;
    ReadAgainstShape readAgainstShape;
    std::vector<std::string> expected;
  };
  // As read, the key needs 6→G and B→8, which is two changes. Marking 19 makes keeping its 0 a
  // third change, so nothing is found. "B02GRA82B62Z6280" needs 0→O, 2→Z and a last 0→O; marking
  // 31 makes the last one a return to the drawing, leaving two changes.
  const ShapeCase cases[] = {
      {"a key two changes from a tax code as read", "Product key 6BZMRA80B02Z60BM", {},
       {"taxCode 12 28 GBZMRA80B02Z608M"}},
      {"the same key, its 0 drawn as O: three changes", "Product key 6BZMRA80B02Z60BM", {19}, {}},
      {"a tax code whose drawn O was read 0, with one more change", "Codice fiscale: GBZMRA80802Z608M", {25},
       {"taxCode 16 32 GBZMRA80B02Z608M"}},
      {"a tax code three changes away as read, its last 0 drawn as O", "Codice fiscale: B02GRA82B62Z6280", {31},
       {"taxCode 16 32 BOZGRA82B62Z628O"}},
      {"the same reading without the shape: three changes", "Codice fiscale: B02GRA82B62Z6280", {}, {}},
  };
  // Each reading goes through the engine as recognised text, with its shape list passed in.
  for (const ShapeCase& testCase : cases) {
    EXPECT_EQ(describe(DetectionEngine().detect(utf16(testCase.reading), TextOrigin::recognized, {},
                                                testCase.readAgainstShape)),
              testCase.expected)
        << testCase.name;
  }
}

// The lookup tables return their candidates as strings, in the order they are tried. They return
// empty or nullopt where no look-alike exists.
TEST(LookAlikes, RepairsTryEveryCombinationOfTheDoubtedPositionsOnly) {
  EXPECT_EQ(LookAlikes::digitsLike(u'O'), u"0");
  EXPECT_EQ(LookAlikes::digitsLike(u'l'), u"1");
  EXPECT_EQ(LookAlikes::digitsLike(u'g'), u"98");
  EXPECT_EQ(LookAlikes::digitsLike(u'X'), u"");
  EXPECT_EQ(LookAlikes::lettersLike(u'0'), u"ODQ");
  EXPECT_EQ(LookAlikes::lettersLike(u'7'), u"TZ");
  EXPECT_EQ(LookAlikes::lettersLike(u'4'), u"");
  EXPECT_EQ(LookAlikes::lettersLikeLetter(u'T'), u"I");
  EXPECT_EQ(LookAlikes::lettersLikeLetter(u'X'), u"");
  EXPECT_EQ(LookAlikes::symbolLike(u'@'), u'0');
  EXPECT_EQ(LookAlikes::symbolLike(u'#'), std::nullopt);

  std::u16string reading = u"a0b1c";
  std::vector<std::u16string> tried;
  // Records each candidate and refuses it, so the search has to run through every combination.
  const auto record = [&](const std::u16string& repaired) {
    tried.push_back(repaired);
    return false;
  };
  // The first doubted position varies slowest: O is paired with I, then L, before D is tried. The
  // callback gets a repaired copy each time.
  EXPECT_FALSE(LookAlikes::forEachRepair(reading, {{1, u"OD"}, {3, u"IL"}}, record));
  EXPECT_EQ(tried, (std::vector<std::u16string>{u"aObIc", u"aObLc", u"aDbIc", u"aDbLc"}));
  EXPECT_EQ(reading, u"a0b1c") << "the reading is left as it was";

  // Returning true stops the search. O is refused and D accepted, and since accepted ends as
  // "aDb1c", Q is never tried.
  std::u16string accepted;
  EXPECT_TRUE(LookAlikes::forEachRepair(reading, {{1, u"ODQ"}}, [&](const std::u16string& repaired) {
    accepted = repaired;
    return repaired[1] == u'D';
  }));
  EXPECT_EQ(accepted, u"aDb1c");
  EXPECT_EQ(reading, u"a0b1c");

  // tried is cleared so that only the next two searches are counted.
  tried.clear();
  std::u16string longer = u"00000";
  // Two doubted positions were searched above, but four are not searched at all. An empty list of
  // doubts tries nothing either.
  EXPECT_FALSE(LookAlikes::forEachRepair(longer, {{0, u"O"}, {1, u"O"}, {2, u"O"}, {3, u"O"}}, record));
  EXPECT_FALSE(LookAlikes::forEachRepair(longer, {}, record));
  EXPECT_TRUE(tried.empty()) << "no doubt, or more than the search takes, tries nothing";
}

// The account-number formats agree with the published length of every country,
// and valid IBANs of several countries fit their formats.
TEST(IBANFormats, FormatsMatchTheCountryLengthsAndRealIBANs) {
  // Each entry is a country code with its full IBAN length, in the order forEachCountry must visit
  // them.
  const char* const lengths =
      "AD24 AE23 AL28 AT20 AZ28 BA20 BE16 BG22 BH22 BR29 BY28 CH21 CR22 CY28 CZ24 DE22 DK18 DO28 EE20 EG29 ES24 "
      "FI18 FO18 FR27 GB22 GE22 GI23 GL18 GR27 GT28 HR21 HU28 IE22 IL23 IQ23 IS26 IT27 JO30 KW30 KZ20 LB28 LC32 "
      "LI21 LT20 LU20 LV21 MC27 MD24 ME22 MK19 MR27 MT31 MU30 NL18 NO15 PK24 PL28 PS29 PT25 QA29 RO24 RS22 SA24 "
      "SC31 SE24 SI19 SK24 SM27 ST25 SV28 TL23 TN24 TR26 UA29 VA22 VG24 XK20";
  std::string listed;
  IBANFormats::forEachCountry([&](std::u16string_view code, std::u16string_view classes) {
    if (!listed.empty()) listed += ' ';
    // The format has one class per BBAN character, so adding 4 for the country code and check
    // digits gives the full length. For example, IT's 23 classes give "IT27".
    listed += testing::utf8(std::u16string(code)) + std::to_string(classes.size() + 4);
    // countryLength must agree with the format for every country, so the two tables cannot drift
    // apart.
    EXPECT_EQ(IBANDetector::countryLength(code), static_cast<int>(classes.size()) + 4);
  });
  EXPECT_EQ(listed, lengths);

  // Real IBANs, each of whose BBAN characters must fit its country's classes.
  for (const char* iban : {"GB82WEST12345698765432", "DE89370400440532013000", "NO9386011117947",
                           "LC55HEMM000100010012001200023015", "SM86U0322509800000000270100", "VA59001123000012345678",
                           "FR1420041010050500013M02606", "MU17BOMM0101101030300200000MUR", "BR1800360305000010009795493C1",
                           "NL91ABNA0417164300", "ES9121000418450200051332", "IT60X0542811101000000123456"}) {
    const std::u16string text = utf16(iban);
    // The format is looked up by the first two units, and its length plus 4 must equal the IBAN's
    // length.
    const std::optional<std::u16string_view> classes = IBANFormats::bbanClasses(text.substr(0, 2));
    ASSERT_TRUE(classes) << iban;
    ASSERT_EQ(classes->size() + 4, text.size()) << iban;
    // Offset k+4 skips the country code and the check digits. Class 'n' requires a digit and 'a' a
    // non-digit; other classes are not checked here.
    for (std::size_t k = 0; k < classes->size(); ++k) {
      const char16_t unit = text[k + 4];
      const bool digit = unit >= u'0' && unit <= u'9';
      if ((*classes)[k] == u'n') {
        EXPECT_TRUE(digit) << iban << " at " << k + 4;
      }
      if ((*classes)[k] == u'a') {
        EXPECT_FALSE(digit) << iban << " at " << k + 4;
      }
    }
  }
  // A country with no IBAN format gives no classes.
  EXPECT_FALSE(IBANFormats::bbanClasses(u"US"));
}

}  // namespace
}  // namespace velquin
