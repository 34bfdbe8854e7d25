// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;
using testing::utf8;

// A fresh engine per call, with options moved in.
std::vector<Detection> detect(std::u16string_view text, DetectionOptions options = {}) {
  return DetectionEngine(std::move(options)).detect(text);
}

// With default options only the eight fixed detectors are scheduled, in this order.
TEST(DetectionEngine, RunsTheFixedDetectorsInOrder) {
  std::vector<DetectionCategory> order;
  for (const auto& detector : DetectionEngine().detectorRuns()) order.push_back(detector.category);
  const std::vector<DetectionCategory> expected{
      DetectionCategory::secret,    DetectionCategory::iban,  DetectionCategory::paymentCard,
      DetectionCategory::taxCode,   DetectionCategory::vatNumber, DetectionCategory::email,
      DetectionCategory::phone,     DetectionCategory::deviceID};
  EXPECT_EQ(order, expected);
}

TEST(DetectionEngine, EmptyTextGivesNothing) {
  EXPECT_TRUE(detect(u"").empty());
  // Text made only of white space gives nothing either.
  EXPECT_TRUE(detect(u"\n\n \t").empty());
}

// Detectors see a normalised text, but ranges and values refer to the given text. In the first
// case "IBAN: " is 6 units, and seven groups of 27 characters with six no-break spaces give 33
// units, so the range is 6..39.
TEST(DetectionEngine, ValuesAreReadFromTheGivenText) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"IBAN grouped with no-break spaces",
       u"IBAN: IT60\u00A0X054\u00A02811\u00A01010\u00A00000\u00A00123\u00A0456.",
       {"iban 6 39 IT60\u00A0X054\u00A02811\u00A01010\u00A00000\u00A00123\u00A0456"}},
      {"phone written with en dashes and a minus sign",
       u"Chiamare 02\u20131234\u22125678 oggi",
       {"phone 9 21 02\u20131234\u22125678"}},
      {"narrow no-break spaces in a card",
       u"Carta 4111\u202F1111\u202F1111\u202F1111",
       {"paymentCard 6 25 4111\u202F1111\u202F1111\u202F1111"}},
  };
  // Each case compares the described detections, with the case name printed on failure.
  for (const Case& c : cases) EXPECT_EQ(describe(detect(c.text)), c.expected) << c.name;
}

TEST(DetectionEngine, ZeroWidthSpaceIsNotNormalised) {
  // U+200B is no space for the detectors: it ends the local part, and it breaks
  // an IBAN that a space would not break.
  EXPECT_EQ(describe(detect(u"mario\u200Brossi@example.it")),
            (std::vector<std::string>{"email 6 22 rossi@example.it"}));
  EXPECT_EQ(detect(u"IT60 X0542811101000000123456").size(), 1u);
  EXPECT_TRUE(detect(u"IT60\u200BX0542811101000000123456").empty());
}

TEST(DetectionEngine, LoneSurrogateStaysInTheValue) {
  // A lone surrogate ends the local part as U+FFFD would; the address after it
  // is found and the text around it is read unchanged.
  std::u16string text = u"x";
  // The lone lead surrogate takes one unit at index 1, so the address spans 2..18.
  text.push_back(char16_t(0xD800));
  text += u"mario@example.it";
  const std::vector<Detection> found = detect(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].utf16Range, (Utf16Range{2, 18}));
  EXPECT_EQ(found[0].value, u"mario@example.it");

  // The lone trail surrogate shifts the 19-unit card number to 1..20.
  std::u16string card = u"4111 1111 1111 1111";
  card.insert(card.begin(), char16_t(0xDC00));
  const std::vector<Detection> cards = detect(card);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].utf16Range, (Utf16Range{1, 20}));
}

// Each value starts after the previous one, so the output follows start offsets rather than the
// order the detectors run, in which email comes after iban.
TEST(DetectionEngine, FinalListIsOrderedByStartThenPriority) {
  const std::u16string text =
      u"Mail mario.rossi@example.it tel 333 1234567 IBAN IT60X0542811101000000123456 "
      u"CF RSSMRA85T10A562S";
  const std::vector<std::string> expected{
      "email 5 27 mario.rossi@example.it", "phone 32 43 333 1234567",
      "iban 49 76 IT60X0542811101000000123456", "taxCode 80 96 RSSMRA85T10A562S"};
  EXPECT_EQ(describe(detect(text)), expected);
}

TEST(DetectionEngine, OverlapsAreResolvedAcrossDetectors) {
  // Whatever else matches inside an IBAN is dropped.
  const std::u16string iban = u"IT60X0542811101000000123456";
  EXPECT_EQ(describe(detect(iban)), (std::vector<std::string>{"iban 0 27 IT60X0542811101000000123456"}));
}

// A list of blank custom terms still schedules the custom-term run, tenth after personName, and
// finds nothing. Neither "via Roma 1" nor Milano gives a detection.
TEST(DetectionEngine, NamesAndCustomTermsRunLastWhenAskedFor) {
  DetectionOptions options;
  options.detectNames = true;
  options.customTerms = {u"   "};
  const std::vector<DetectionEngine::ScheduledDetector> runs = DetectionEngine(options).detectorRuns();
  // Two runs more than the eight fixed ones.
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_EQ(runs[8].category, DetectionCategory::personName);
  EXPECT_EQ(runs[9].category, DetectionCategory::customTerm);
  const std::u16string text = u"Mario Rossi, via Roma 1, Milano";
  EXPECT_EQ(describe(detect(text, options)), (std::vector<std::string>{"personName 0 11 Mario Rossi"}));
  EXPECT_EQ(DetectionEngine().detectorRuns().size(), 8u);
  EXPECT_TRUE(detect(text).empty());
}

// Counts follow the enum's declaration order, not the order of appearance or of detector runs, and
// categories with no detection are left out.
TEST(DetectionEngine, CategoryCountsInDeclarationOrderWithoutZeros) {
  using C = DetectionCategory;
  const std::vector<Detection> detections{
      {C::secret, {0, 1}, u""}, {C::phone, {2, 3}, u""}, {C::iban, {4, 5}, u""},
      {C::phone, {6, 7}, u""},  {C::customTerm, {8, 9}, u""}};
  const std::vector<DetectionEngine::CategoryCount> expected{
      {C::iban, 1}, {C::phone, 2}, {C::secret, 1}, {C::customTerm, 1}};
  // An empty input gives no counts.
  EXPECT_EQ(DetectionEngine::categoryCounts(detections), expected);
  EXPECT_TRUE(DetectionEngine::categoryCounts({}).empty());
}

// Eight threads each build their own engine over the shared, read-only text. Each result must
// equal the five single-threaded detections.
TEST(DetectionEngine, SameResultFromManyThreads) {
  const std::u16string text =
      utf16("Bonifico IT60X0542811101000000123456, carta 4111 1111 1111 1111, "
            "tel. +39 02 1234 5678, mail a.b@example.com, MAC 00:1A:2B:3C:4D:5E\n");
  const std::vector<std::string> expected = describe(detect(text));
  ASSERT_EQ(expected.size(), 5u);
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    // Each thread writes only its own slot, and all threads are joined before the results are
    // read.
    threads.emplace_back([&result, &text] { result = describe(DetectionEngine().detect(text)); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace velquin
