// SPDX-License-Identifier: GPL-3.0-or-later
// Every detector's screened scan gives exactly what its plain scan gives: the
// patterns run over the whole text, the phone matcher over every whole line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "library/detection/DeviceIdentifierDetector.h"
#include "library/detection/EmailDetector.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/PaymentCardDetector.h"
#include "library/detection/PhoneDetector.h"
#include "library/detection/SecretDetector.h"
#include "library/detection/TaxCodeDetector.h"
#include "library/detection/TextNormalizer.h"
#include "library/detection/VATNumberDetector.h"
#include "support/DetectionTestSupport.h"
#include "support/GeneratedCorpora.h"

namespace velquin {
namespace {

using testing::describe;

struct NamedDetector {
  const char* name;
  std::function<std::vector<Detection>(std::u16string_view, ScanMode)> detect;
};

template <typename FixedDetector>
NamedDetector named(const char* name) {
  return {name, [](std::u16string_view text, ScanMode mode) { return FixedDetector(mode).detect(text); }};
}

const std::vector<NamedDetector>& detectors() {
  static const std::vector<NamedDetector> all{
      named<SecretDetector>("secret"),     named<IBANDetector>("iban"),
      named<PaymentCardDetector>("card"),  named<TaxCodeDetector>("tax code"),
      named<VATNumberDetector>("vat"),     named<EmailDetector>("email"),
      named<PhoneDetector>("phone"),       named<DeviceIdentifierDetector>("device")};
  return all;
}

// Compares both scans of every detector over the normalised text; returns the
// number of detections the screened scans found.
std::size_t expectSameDetections(const std::u16string& original, const std::string& what) {
  const std::u16string text = TextNormalizer::normalize(original);
  std::size_t found = 0;
  for (const NamedDetector& detector : detectors()) {
    const std::vector<Detection> screened = detector.detect(text, ScanMode::screened);
    const std::vector<Detection> plain = detector.detect(text, ScanMode::plain);
    EXPECT_EQ(describe(screened), describe(plain)) << detector.name << " on " << what;
    found += screened.size();
  }
  return found;
}

std::u16string fixture(const char* name) {
  std::ifstream file(std::filesystem::path(VELQUIN_FIXTURES) / "detection" / name, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return testing::utf16(contents.str());
}

TEST(ScreenedScanEquivalence, Fixtures) {
  for (const char* name : {"bank-transfer-email.txt", "iban-edges.txt", "card-sheet.txt", "it-ticket.txt",
                           "tab-separated.txt", "changelog-and-mail.txt"}) {
    EXPECT_GT(expectSameDetections(fixture(name), name), 0u) << name;
  }
  EXPECT_EQ(expectSameDetections(fixture("look-alikes.txt"), "look-alikes.txt"), 0u);
}

TEST(ScreenedScanEquivalence, GeneratedCorpora) {
  for (std::uint64_t seed : {1, 2, 3}) {
    EXPECT_GT(expectSameDetections(corpora::mixedCorpus(300000, seed), "mixed corpus"), 100u);
  }
  EXPECT_GT(expectSameDetections(corpora::tokenRunCorpus(200000, 3000), "token runs"), 0u);
  expectSameDetections(corpora::unterminatedPemCorpus(30000), "unterminated PEM headers");
  EXPECT_GT(expectSameDetections(corpora::phoneListCorpus(100000), "phone list"), 1000u);
  EXPECT_GT(expectSameDetections(corpora::commaSeparatedNumbers(20000), "comma-separated numbers"), 100u);
}

// Pieces that sit on the edges of the patterns and of the pre-screens: digits of
// several scripts, separators, prefixes, labels, look-alike letters.
const std::vector<std::u16string>& edgePieces() {
  static const std::vector<std::u16string> pieces{
      u"0", u"3", u"1", u"7", u"4111", u"02", u"+39", u"(06)", u"[02]", u"\uFF10", u"\u0663", u"\U0001D7D1",
      u" ", u"  ", u"-", u".", u"/", u":", u",", u";", u"\t", u"\n", u"\r\n", u"\u2028", u"=", u"#", u"@",
      u"_", u"%", u"+", u"x", u"ext. ", u"IT", u"it ", u"DE89", u"IT60", u"X054", u"2811", u"a", u"Z", u"é",
      u"\u017F", u"\u212A", u"RSSMRA", u"85T10", u"A562S", u"sk-", u"sk_live_", u"ghp_", u"AKIA", u"xoxb-",
      u"AIza", u"eyJ", u"eyJhbGciOiJub25lIn0", u"-----BEGIN RSA PRIVATE KEY-----", u"-----END RSA PRIVATE KEY-----",
      u"Serial Number", u"S/N", u"IMEI 2", u"imei", u"N\u00B0 serie", u"matricola", u"eid", u"uuid", u"hardware",
      u"00:1A", u":2B", u"-3c", u"mario", u"example", u".it", u".com", u"01.02.2024", u"31-12-24", u"333 1234567",
      u"aB3dE5fG7hJ9kL2mN4pQ6rS8tU", u"0000000", u"\0", u"\uFFFD", u"int", u"x", u", ", u"; ", u"\t+39 ",
      u"(458.321", u"3670007", u"39 021234", u"(39 02", u"(2", u"(7", u"(8", u"(1", u"(5", u"123", u"3", u"9",
      u"github_pat_", u"pk_test_", u"rk_live_", u"ASIA", u"xoxp-", u"ABCDEFGHIJ234567", u"0123456789abcdefghij",
      u"!", u"'", u"\"", u"$", u"\u20AC", u"ext", u"fax ", u"Fax:", u"anexo", u"Next", u"telex", u"~", u"xt", u"X", u"\uFF58", u"60X054", u"T60 X054 "};
  return pieces;
}

TEST(ScreenedScanEquivalence, RandomEdgeTexts) {
  const std::vector<std::u16string>& pieces = edgePieces();
  std::mt19937_64 random(77);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const int count = std::uniform_int_distribution<int>(1, 60)(random);
    for (int k = 0; k < count; ++k) {
      const std::u16string& piece = pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
      text += piece.empty() ? std::u16string(1, u'\0') : piece;
    }
    expectSameDetections(text, "random text " + std::to_string(round) + ": " + testing::utf8(text));
    if (::testing::Test::HasFailure()) break;
  }
}

// Texts on which an earlier pre-screen went wrong: extensions that join a date
// to an earlier number or split a digit run, dates with a digit of another
// script, a NUL inside a line.
TEST(ScreenedScanEquivalence, PhoneExtensionEdges) {
  const std::vector<std::u16string> texts{
      u"+39#01.02.2024_",
      u"2811ext. 01.02.2024",
      u"4111x, 01.02.2024",
      u":2B#01.02.2024, X054",
      u"01.02.2024\tx31-12-24",
      u"7#13670007333 1234567.com",
      u"3670007ext. 4111",
      u"[02]#01.02.2024\uFF10",
      u"(5#, 3670007.28113 [02](06)",
      u"391int,, 333 1234567",
      u"Ufficio 02 1234 5678\text. 21",
      std::u16string(u"x") + u'\0' + u"01.02.20243",
  };
  for (const std::u16string& text : texts) {
    const std::vector<Detection> screened = PhoneDetector().detect(text);
    EXPECT_EQ(describe(screened), describe(PhoneDetector(ScanMode::plain).detect(text))) << testing::utf8(text);
  }
}

// Digit runs the phone screen drops without asking the matcher: after "(" a run
// too short for any Italian number with its first digit (1: at least 9 digits,
// 5: exactly 10), and bare digits right after a Latin letter. Each first digit,
// length and neighbour is swept on both sides of the limits; valid numbers of the
// same shapes (personal "199", VoIP "55", shared-cost "847") must still be found.
TEST(ScreenedScanEquivalence, PhoneDigitRunsTooShortOrAfterLetters) {
  const std::u16string digits = u"99123456780";
  std::vector<std::u16string> texts{u"(199 123456", u"(199) 1234567", u"(55 12345678", u"(5512345678",
                                    u"(847 123", u"(800 123456", u"(178.1234567", u"(1.2345678,90)"};
  for (const char16_t* first : {u"1", u"5", u"8", u"0", u"3", u"2", u"7", u"19", u"55", u"84", u"39", u"178"}) {
    for (std::size_t length = 4; length <= 10; ++length) {
      const std::u16string run = first + digits.substr(0, length);
      for (const char16_t* before : {u"(", u"(+", u"[", u"a (", u"T", u"IT", u"Z", u"x", u"é", u"ext"}) {
        for (const char16_t* after : {u"", u")", u", s", u"x1", u" EUR", u"T"}) {
          texts.push_back(before + run + after);
          texts.push_back(std::u16string(u"Totale ") + before + run.substr(0, 3) + u"." + run.substr(3) + after);
        }
      }
    }
  }
  std::size_t found = 0;
  for (const std::u16string& text : texts) {
    const std::vector<Detection> plain = PhoneDetector(ScanMode::plain).detect(text);
    EXPECT_EQ(describe(PhoneDetector().detect(text)), describe(plain)) << testing::utf8(text);
    found += plain.size();
  }
  EXPECT_GT(found, 100u);
}

// Numbers written as digit groups, the shapes the phone screen decides without
// the matcher when it can, swept with the neighbours, leads, separators and
// first digits that change the matcher's answer.
TEST(ScreenedScanEquivalence, PhoneDigitGroupShapes) {
  const std::vector<std::u16string> befores{
      u"", u" ", u"Tel: ", u"tel. ", u"cell.", u"a", u"\u00E9", u"%", u"$", u"\u20AC", u"#", u":", u"\t", u"x",
      u"fax ", u"fax", u"Fax:", u"telex ", u"anexo ", u"ext ", u"N.", u"_", u"(", u"[", u"IT", u"*", u"-", u"/"};
  const std::vector<std::u16string> leads{u"",  u"",     u"",      u"+",   u"+39 ", u"+39", u"(06) ", u"(06)",
                                          u"(3", u"(8",  u"(0",    u"+3",  u"(+39) ", u"00", u"39",  u".",
                                          u"(", u"(06", u"(02) .", u"x"};
  const std::vector<std::u16string> separators{u" ", u" ", u" ", u".", u".", u"  ", u"-", u"/", u". ", u" x "};
  const std::vector<std::u16string> afters{u"",     u".",   u" ",    u",",   u":30", u":",   u"a",
                                           u"%",    u"\u20AC", u" EUR", u")", u"x12",  u" x 12", u"#",
                                           u", 333 1234567", u" ext. 21", u"/2024", u"-", u".it", u"\u00A0"};
  const std::u16string firstDigits = u"00333381590126";
  std::mt19937_64 random(79);
  const auto pick = [&random](const auto& choices) -> const auto& {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
  };
  const auto digits = [&random](int count) {
    std::u16string out;
    for (int k = 0; k < count; ++k) out.push_back(static_cast<char16_t>(u'0' + random() % 10));
    return out;
  };
  std::u16string lines;
  std::size_t found = 0;
  for (int round = 0; round < 8000; ++round) {
    std::u16string line = pick(befores) + pick(leads);
    line.push_back(firstDigits[random() % firstDigits.size()]);
    const int groups = static_cast<int>(random() % 5);
    line += digits(static_cast<int>(random() % 9));
    for (int g = 0; g < groups; ++g) line += pick(separators) + digits(1 + static_cast<int>(random() % 8));
    line += pick(afters);
    const std::vector<Detection> plain = PhoneDetector(ScanMode::plain).detect(line);
    EXPECT_EQ(describe(PhoneDetector().detect(line)), describe(plain)) << testing::utf8(line);
    if (::testing::Test::HasFailure()) break;
    found += plain.size();
    lines += line + (round % 3 == 0 ? u"\n" : u" ");
  }
  // A candidate ending like a time stamp is dropped when ":" and minutes follow.
  for (const char16_t* line : {u"Tel 0 20240312 08:30", u"333 20240312 18:45 fine", u"0 20240312 08:", u"(06) 20240312 08:30"}) {
    EXPECT_EQ(describe(PhoneDetector().detect(line)), describe(PhoneDetector(ScanMode::plain).detect(line)))
        << testing::utf8(line);
  }
  EXPECT_GT(found, 800u);
  EXPECT_EQ(describe(PhoneDetector().detect(lines)), describe(PhoneDetector(ScanMode::plain).detect(lines)));
}

// Times with UTC offsets, bracketed package versions and ZIP+4 codes, whole and
// with their context broken, beside Italian numbers: both scans drop and keep
// the same candidates.
TEST(ScreenedScanEquivalence, PhoneLookAlikeContexts) {
  const std::vector<std::u16string> befores{
      u"",      u"10:00:",   u"Sat, 30 Jan 2021 23:47:", u"9:30:",   u"x 10:",        u"(",
      u"foo (", u"(1:",      u"(>= ",                    u"(0~",     u"(>=",          u"Boston, ",
      u"MA ",   u"tel. ",    u"Boston, MA ",             u"\n",      u"Boston, MA  ", u"\u00E8, NY ",
      u"ext. "};
  const std::vector<std::u16string> cores{
      u"07 -0700",       u"07  -0500",   u"05 +0530",     u"02110-1301",   u"06103-1234",   u"0.99.30-4.1",
      u"(0.99.30-4.1",   u"0~20200923.3-1", u"3.20130111.1-1", u"0.99.28.1", u"02.1234-5678", u"02.1234.5678",
      u"06-12345678",    u"02 1234 5678", u"333 1234567",  u"(02) 1234 5678", u"+39 02 1234 5678"};
  const std::vector<std::u16string> afters{u"",       u")",       u") unstable", u"~rc1)", u"+deb12u1)", u", USA",
                                           u" -0700", u"\n",      u":",          u"x1",    u" ext. 21"};
  std::size_t found = 0;
  for (const std::u16string& before : befores) {
    for (const std::u16string& core : cores) {
      for (const std::u16string& after : afters) {
        const std::u16string text = before + core + after;
        const std::vector<Detection> plain = PhoneDetector(ScanMode::plain).detect(text);
        EXPECT_EQ(describe(PhoneDetector().detect(text)), describe(plain)) << testing::utf8(text);
        found += plain.size();
      }
    }
  }
  EXPECT_GT(found, 1000u);
}

// Lines long enough to be cut into pieces before the phone matcher sees them.
TEST(ScreenedScanEquivalence, RandomLongLines) {
  std::vector<std::u16string> pieces;
  for (const std::u16string& piece : edgePieces()) {
    if (piece.find_first_of(u"\n\r\u2028") == std::u16string::npos && piece.find(u'\0') == std::u16string::npos) {
      pieces.push_back(piece);
    }
  }
  std::mt19937_64 random(78);
  for (int round = 0; round < 40; ++round) {
    std::u16string text;
    while (text.size() < 9000) {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    expectSameDetections(text, "long random line " + std::to_string(round));
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(ScreenedScanEquivalence, WholeEngine) {
  const std::u16string text = corpora::mixedCorpus(200000, 9) + fixture("it-ticket.txt") + fixture("card-sheet.txt");
  const std::vector<Detection> screened = DetectionEngine().detect(text);
  EXPECT_EQ(describe(screened), describe(DetectionEngine({}, ScanMode::plain).detect(text)));
  EXPECT_GT(screened.size(), 100u);
}

}  // namespace
}  // namespace velquin
