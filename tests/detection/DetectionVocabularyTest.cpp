// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "library/detection/Detection.h"
#include "library/detection/DetectionCategory.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

// One expected row: the enum value with its raw string, display title, placeholder and priority.
struct CategoryRow {
  DetectionCategory category;
  const char* raw;
  const char* title;
  const char* placeholder;
  int priority;
};

// Rows follow the order of allDetectionCategories; each priority from 0 to 9 is used once, with
// secret at 0 and customTerm at 9.
constexpr CategoryRow kTable[] = {
    {DetectionCategory::iban, "iban", "IBAN", "[IBAN]", 1},
    {DetectionCategory::taxCode, "taxCode", "Tax codes", "[TAX CODE]", 4},
    {DetectionCategory::vatNumber, "vatNumber", "VAT numbers", "[VAT NUMBER]", 5},
    {DetectionCategory::paymentCard, "paymentCard", "Cards", "[CARD]", 2},
    {DetectionCategory::email, "email", "Email", "[EMAIL]", 6},
    {DetectionCategory::phone, "phone", "Phone numbers", "[PHONE]", 7},
    {DetectionCategory::deviceID, "deviceID", "Device IDs", "[DEVICE ID]", 3},
    {DetectionCategory::secret, "secret", "API keys", "[API KEY]", 0},
    {DetectionCategory::personName, "personName", "Names", "[NAME]", 8},
    {DetectionCategory::customTerm, "customTerm", "Custom terms", "[REDACTED]", 9},
};

TEST(DetectionVocabulary, TableInDeclarationOrder) {
  const auto& all = allDetectionCategories();
  ASSERT_EQ(all.size(), std::size(kTable));
  for (std::size_t k = 0; k < all.size(); ++k) {
    // Names the row in any failure message from the checks inside the loop.
    SCOPED_TRACE(kTable[k].raw);
    EXPECT_EQ(all[k], kTable[k].category);
    EXPECT_EQ(rawValue(all[k]), kTable[k].raw);
    EXPECT_EQ(title(all[k]), kTable[k].title);
    EXPECT_EQ(placeholder(all[k]), kTable[k].placeholder);
    EXPECT_EQ(priority(all[k]), kTable[k].priority);
  }
}

TEST(DetectionVocabulary, PriorityOrderDiffersFromDeclarationOrder) {
  std::vector<DetectionCategory> byPriority(allDetectionCategories().begin(),
                                            allDetectionCategories().end());
  // Priorities are distinct, so the sorted order is fully set by them and differs from declaration
  // order.
  std::stable_sort(byPriority.begin(), byPriority.end(),
                   [](DetectionCategory a, DetectionCategory b) { return priority(a) < priority(b); });
  const std::vector<DetectionCategory> expected{
      DetectionCategory::secret,  DetectionCategory::iban,      DetectionCategory::paymentCard,
      DetectionCategory::deviceID, DetectionCategory::taxCode,  DetectionCategory::vatNumber,
      DetectionCategory::email,   DetectionCategory::phone,     DetectionCategory::personName,
      DetectionCategory::customTerm};
  EXPECT_EQ(byPriority, expected);
}

TEST(DetectionVocabulary, CreationFromRawValueIsExactAndCaseSensitive) {
  for (const CategoryRow& row : kTable) {
    EXPECT_EQ(detectionCategoryFromRawValue(row.raw), row.category) << row.raw;
  }
  // Near misses must all fail: other case, a leading or trailing space, empty text, a title word
  // or a placeholder.
  for (const char* raw : {"IBAN", "Email", "iban ", " iban", "", "taxcode", "deviceId", "name", "[IBAN]"}) {
    EXPECT_EQ(detectionCategoryFromRawValue(raw), std::nullopt) << '"' << raw << '"';
  }
}

TEST(DetectionVocabulary, CategoryHashIsTheHashOfItsRawValue) {
  for (const CategoryRow& row : kTable) {
    // The category hash must equal the hash of its raw string, so renaming a raw value changes
    // every hash built on it.
    EXPECT_EQ(std::hash<DetectionCategory>{}(row.category), std::hash<std::string_view>{}(row.raw));
  }
}

TEST(DetectionVocabulary, DetectionEqualityCoversEveryField) {
  const Detection base{DetectionCategory::email, {3, 10}, u"a@b.it"};
  struct Case {
    const char* what;
    Detection other;
    bool equal;
  };
  // Each case differs from base in exactly one field, so each field is shown to take part in
  // equality.
  const Case cases[] = {
      {"identical", {DetectionCategory::email, {3, 10}, u"a@b.it"}, true},
      {"other value", {DetectionCategory::email, {3, 10}, u"a@c.it"}, false},
      {"other category", {DetectionCategory::customTerm, {3, 10}, u"a@b.it"}, false},
      {"other lower bound", {DetectionCategory::email, {4, 10}, u"a@b.it"}, false},
      {"other upper bound", {DetectionCategory::email, {3, 11}, u"a@b.it"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base == c.other, c.equal) << c.what;
    // Hashes are compared only for equal cases, since unequal detections may still collide.
    if (c.equal) {
      EXPECT_EQ(std::hash<Detection>{}(base), std::hash<Detection>{}(c.other)) << c.what;
    }
  }
  std::unordered_set<Detection> set;
  // The five cases are pairwise unequal, so the set must keep all five.
  for (const Case& c : cases) set.insert(c.other);
  EXPECT_EQ(set.size(), std::size(cases));
}

TEST(DetectionVocabulary, HashCombinesFieldsInOrder) {
  const Detection a{DetectionCategory::phone, {1, 2}, u"x"};
  const Detection swapped{DetectionCategory::phone, {2, 1}, u"x"};
  // The same numbers with the bounds swapped must hash differently, so the bounds are not combined
  // in a symmetric way.
  EXPECT_NE(std::hash<Detection>{}(a), std::hash<Detection>{}(swapped));
}

TEST(DetectionVocabulary, NsRangeIsLocationAndLength) {
  const Detection detection{DetectionCategory::iban, {5, 32}, u""};
  // Location is the lower bound and length is upper minus lower: 32 - 5 = 27, and an empty range
  // gives length 0.
  EXPECT_EQ(detection.nsRange(), (LocationLength{5, 27}));
  const Detection empty{DetectionCategory::iban, {7, 7}, u""};
  EXPECT_EQ(empty.nsRange(), (LocationLength{7, 0}));
}

TEST(DetectionVocabulary, RangeInNeedsBoundsInsideTextAndOnCharacterBoundaries) {
  // "a", "e" + combining acute (one character), U+1F600 (a surrogate pair), "z".
  const std::u16string text = u"ae\u0301\U0001F600z";
  struct Case {
    std::int64_t lower;
    std::int64_t upper;
    bool found;
  };
  // Rejected: splitting 'e' from its accent (1..2), starting on the accent (2..3), splitting the
  // pair (3..4, 4..6), past the end (0..7), negative, or reversed; accepted ranges come back
  // unchanged.
  const Case cases[] = {
      {0, 6, true},   {0, 0, true},  {6, 6, true},  {1, 3, true},  {3, 5, true},
      {1, 2, false},  {2, 3, false}, {4, 6, false}, {3, 4, false}, {0, 7, false},
      {-1, 2, false}, {4, 2, false},
  };
  for (const Case& c : cases) {
    const Detection detection{DetectionCategory::customTerm, {c.lower, c.upper}, u""};
    const std::optional<Utf16Range> range = detection.rangeIn(text);
    EXPECT_EQ(range.has_value(), c.found) << c.lower << ".." << c.upper;
    if (range) {
      EXPECT_EQ(*range, (Utf16Range{c.lower, c.upper}));
    }
  }
}

TEST(DetectionVocabulary, OptionsCompareFieldByField) {
  DetectionOptions options;
  // Defaults are names off and no custom terms.
  EXPECT_FALSE(options.detectNames);
  EXPECT_TRUE(options.customTerms.empty());
  DetectionOptions other = options;
  EXPECT_EQ(options, other);
  other.customTerms = {u"Rossi", u"Bianchi"};
  EXPECT_NE(options, other);
  // The same terms in another order still compare unequal, so term order counts in equality.
  options.customTerms = {u"Bianchi", u"Rossi"};
  EXPECT_NE(options, other);
  options.customTerms = {u"Rossi", u"Bianchi"};
  EXPECT_EQ(options, other);
  other.detectNames = true;
  EXPECT_NE(options, other);
}

}  // namespace
}  // namespace velquin
