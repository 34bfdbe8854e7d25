// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and oversized texts: every detection is still found, exactly where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "library/detection/PhoneDetector.h"
#include "support/DetectionTestSupport.h"
#include "support/GeneratedCorpora.h"

namespace velquin {
namespace {

using testing::describe;

// Letters and digits only: no label or key prefix can start inside such a run.
std::u16string tokenRun(std::size_t length, std::uint64_t seed) {
  // The fixed seed gives the same run on every execution; only the first 62 units of the alphabet
  // are used.
  corpora::LineWriter writer(seed);
  return writer.token(static_cast<int>(length), corpora::kTokenAlphabet.substr(0, 62));
}

// Binary mode keeps the fixture's bytes, line endings included, before the UTF-8 text is turned
// into UTF-16.
std::u16string fixture(const char* name) {
  std::ifstream file(std::filesystem::path(VELQUIN_FIXTURES) / "detection" / name, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return testing::utf16(contents.str());
}

const std::u16string kGithub = std::u16string(u"gh") + u"p_" + u"R2d2C3poBb8Yoda9Luke4Leia7Han1Solo6Xw";
const std::u16string kRandom = u"aB3dE5fG7hJ9kL2mN4pQ6rS8tU";

// The key is 3 + 1000000 = 1000003 units long, so the first range must end at 1000003 and the
// second key must start at 1000004, just after the single space.
TEST(DetectionRobustness, MillionCharacterKeyThenAnotherKey) {
  const std::u16string key = std::u16string(u"sk") + u"-" + tokenRun(1000000, 1);
  const std::u16string text = key + u" " + kGithub;
  const std::vector<Detection> found = DetectionEngine().detect(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].category, DetectionCategory::secret);
  EXPECT_EQ(found[0].utf16Range, (Utf16Range{0, static_cast<std::int64_t>(key.size())}));
  EXPECT_EQ(found[1].value, kGithub);
  EXPECT_EQ(found[1].utf16Range.lowerBound, static_cast<std::int64_t>(key.size() + 1));
}

// The run fills 0..1000000, "===" and the space take 1000000..1000004, and the 26 units of kRandom
// give 1000004..1000030; the long run itself must produce no detection.
TEST(DetectionRobustness, MillionCharacterRunWithThreePaddingCharacters) {
  const std::u16string text = tokenRun(1000000, 2) + u"=== " + kRandom;
  EXPECT_EQ(describe(DetectionEngine().detect(text)),
            (std::vector<std::string>{"secret 1000004 1000030 " + testing::utf8(kRandom)}));
}

// 2000 headers never closed by a footer come before one complete block; the test expects a single
// secret that spans from offset 0 to the end of the text.
TEST(DetectionRobustness, ManyUnterminatedPrivateKeyHeaders) {
  const std::u16string begin = std::u16string(u"-----BEG") + u"IN RSA PRIVATE KEY-----\n";
  const std::u16string end = std::u16string(u"-----EN") + u"D RSA PRIVATE KEY-----";
  std::u16string text;
  for (int k = 0; k < 2000; ++k) text += begin + u"MICJbpUYYQSVOPDK3F5KP9YMrsj7tie/dwNpP8TthWr\n";
  const std::u16string block = begin + u"MIIEpAIBAAKCAQEA\n" + end;
  text += block;
  const std::vector<Detection> found = DetectionEngine().detect(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].category, DetectionCategory::secret);
  EXPECT_EQ(found[0].utf16Range, (Utf16Range{0, static_cast<std::int64_t>(text.size())}));
}

TEST(DetectionRobustness, RepeatedFixturesGiveShiftedDetections) {
  const char* names[] = {"bank-transfer-email.txt", "iban-edges.txt", "look-alikes.txt",
                         "card-sheet.txt",          "it-ticket.txt",  "tab-separated.txt"};
  std::vector<std::u16string> texts;
  std::vector<std::vector<Detection>> alone;
  for (const char* name : names) {
    texts.push_back(fixture(name));
    alone.push_back(DetectionEngine().detect(texts.back()));
  }
  std::u16string text;
  std::vector<Detection> expected;
  // Cycles through the fixtures in turn until the text reaches 2 MiB of units, shifting each
  // fixture's own detections by the current length; this holds only if no detection crosses the
  // blank line between copies.
  for (std::size_t k = 0; text.size() < 2 * 1024 * 1024; k = (k + 1) % texts.size()) {
    const auto shift = static_cast<std::int64_t>(text.size());
    for (Detection detection : alone[k]) {
      detection.utf16Range.lowerBound += shift;
      detection.utf16Range.upperBound += shift;
      expected.push_back(std::move(detection));
    }
    text += texts[k] + u"\n\n";
  }
  const std::vector<Detection> found = DetectionEngine().detect(text);
  EXPECT_GT(found.size(), 10000u);
  // Compares the full vectors, so order and every field must match the shifted single-fixture
  // results.
  EXPECT_TRUE(found == expected);
}

TEST(DetectionRobustness, LongCommaSeparatedLineGivesTheWholeLinePhones) {
  const std::u16string line = corpora::commaSeparatedNumbers(20 * 1024);
  const std::vector<Detection> screened = PhoneDetector().detect(line);
  // The default detector must give exactly the same phones as ScanMode::plain on this long line.
  EXPECT_EQ(describe(screened), describe(PhoneDetector(ScanMode::plain).detect(line)));
  EXPECT_GT(screened.size(), 500u);
}

TEST(DetectionRobustness, LongLineWithoutCutPlacesIsStillSearched) {
  // Numbers separated by single spaces leave no place where no candidate could
  // cross; the line is searched piece by piece and numbers are still found.
  corpora::LineWriter writer(6);
  std::u16string line;
  while (line.size() < 200000) line += u"333" + writer.digits(7) + u" abc ";
  const std::vector<Detection> found = PhoneDetector().detect(line);
  EXPECT_GT(found.size(), 13000u);
  for (const Detection& detection : found) EXPECT_EQ(detection.value.size(), 10u);
}

TEST(DetectionRobustness, LoneSurrogatesAndNulsKeepOffsetsExact) {
  const std::u16string lead(1, char16_t(0xD800));
  const std::u16string trail(1, char16_t(0xDC00));
  const std::u16string nul(1, u'\0');
  // Lone surrogates and NULs each count as one unit: the IBAN starts at 1 after the lead
  // surrogate, and the device ID starts at 98 after a lead surrogate, a line feed and the 15-unit
  // label.
  const std::u16string text = lead + u"IT60X0542811101000000123456" + trail + nul + u"mario@example.it" + nul +
                              lead + u" 333 1234567" + nul + u"4111 1111 1111 1111" + trail + lead +
                              u"\nSerial Number: C02XK1ABJGH5" + nul;
  const std::vector<std::string> expected{
      "iban 1 28 IT60X0542811101000000123456", "email 30 46 mario@example.it", "phone 49 60 333 1234567",
      "paymentCard 61 80 4111 1111 1111 1111", "deviceID 98 110 C02XK1ABJGH5"};
  EXPECT_EQ(describe(DetectionEngine().detect(text)), expected);
  // Slicing the text by each range must give back exactly the reported value.
  for (const Detection& detection : DetectionEngine().detect(text)) {
    EXPECT_EQ(text.substr(static_cast<std::size_t>(detection.utf16Range.lowerBound),
                          static_cast<std::size_t>(detection.utf16Range.length())),
              detection.value);
  }
}

TEST(DetectionRobustness, RandomUnitsDoNotBreakTheEngine) {
  std::mt19937_64 random(99);
  for (int round = 0; round < 200; ++round) {
    std::u16string text;
    // Seed 99 keeps the 200 texts, each 0 to 3000 units long, the same on every run.
    const int length = std::uniform_int_distribution<int>(0, 3000)(random);
    for (int k = 0; k < length; ++k) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      char16_t unit;
      // Of the ten kinds, four give printable ASCII, two give digits, one a surrogate, one a
      // control unit, and two any 16-bit unit.
      if (kind < 4) unit = static_cast<char16_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(random));
      else if (kind < 6) unit = static_cast<char16_t>(u'0' + std::uniform_int_distribution<int>(0, 9)(random));
      else if (kind < 7) unit = static_cast<char16_t>(std::uniform_int_distribution<int>(0xD800, 0xDFFF)(random));
      else if (kind < 8) unit = static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0x1F)(random));
      else unit = static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random));
      text.push_back(unit);
    }
    for (const Detection& detection : DetectionEngine().detect(text)) {
      // Assertions stop at the first bad range, before substr below could throw on an offset past
      // the end.
      ASSERT_LE(0, detection.utf16Range.lowerBound);
      ASSERT_LE(detection.utf16Range.lowerBound, detection.utf16Range.upperBound);
      ASSERT_LE(detection.utf16Range.upperBound, static_cast<std::int64_t>(text.size()));
      ASSERT_EQ(text.substr(static_cast<std::size_t>(detection.utf16Range.lowerBound),
                            static_cast<std::size_t>(detection.utf16Range.length())),
                detection.value);
    }
  }
}

}  // namespace
}  // namespace velquin
