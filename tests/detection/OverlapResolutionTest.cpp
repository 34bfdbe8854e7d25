// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "library/detection/OverlapResolution.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;

// Tests resolveOverlaps against fixed cases and against resolveByPlainWalk, a direct quadratic
// reference. The reference sorts by priority value (lowest first), then by longer range, then by
// earlier start. It keeps each candidate that is not wholly inside an already kept detection and
// returns the kept ones ordered by start, then by priority. The random test compares both
// functions on generated lists from a fixed seed, so any failing round reproduces. make() builds a
// detection with an optional value, so cases can tell otherwise equal detections apart.
Detection make(DetectionCategory category, std::int64_t lower, std::int64_t upper,
               std::u16string value = u"") {
  return {category, {lower, upper}, std::move(value)};
}

// The walk as written: compare with every kept detection.
std::vector<Detection> resolveByPlainWalk(std::vector<Detection> detections) {
  // stable_sort keeps the input order among detections equal in priority, length and start, which
  // is why the first emitted of two identical detections survives.
  std::stable_sort(detections.begin(), detections.end(), [](const Detection& a, const Detection& b) {
    if (priority(a.category) != priority(b.category)) return priority(a.category) < priority(b.category);
    if (a.utf16Range.length() != b.utf16Range.length()) return a.utf16Range.length() > b.utf16Range.length();
    return a.utf16Range.lowerBound < b.utf16Range.lowerBound;
  });
  std::vector<Detection> kept;
  for (const Detection& candidate : detections) {
    // Containment includes shared ends and equal ranges, but a partial overlap does not count, so
    // both sides of one stay. An empty range counts as within when it lies inside or at the edge
    // of a kept range: {3, 3} is within {0, 5} because 0 <= 3 and 3 <= 5.
    const bool within = std::any_of(kept.begin(), kept.end(), [&](const Detection& k) {
      return k.utf16Range.lowerBound <= candidate.utf16Range.lowerBound &&
             candidate.utf16Range.upperBound <= k.utf16Range.upperBound;
    });
    // Only kept detections drop others; a dropped candidate never blocks a later one.
    if (!within) kept.push_back(candidate);
  }
  // At equal starts, lower priority values come first, whatever the lengths.
  std::stable_sort(kept.begin(), kept.end(), [](const Detection& a, const Detection& b) {
    if (a.utf16Range.lowerBound != b.utf16Range.lowerBound) return a.utf16Range.lowerBound < b.utf16Range.lowerBound;
    return priority(a.category) < priority(b.category);
  });
  return kept;
}

// A labelled input and the exact output resolveOverlaps must give for it.
struct Case {
  const char* name;
  std::vector<Detection> input;
  std::vector<Detection> expected;
};

TEST(OverlapResolution, Cases) {
  using C = DetectionCategory;
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"a secret beats a custom term on the same range",
       {make(C::customTerm, 0, 10), make(C::secret, 0, 10)},
       {make(C::secret, 0, 10)}},
      {"same category and range: the first emitted survives",
       {make(C::phone, 2, 8, u"first"), make(C::phone, 2, 8, u"second")},
       {make(C::phone, 2, 8, u"first")}},
      {"an e-mail inside a longer custom term: both, the custom term first",
       {make(C::email, 5, 20), make(C::customTerm, 0, 25)},
       {make(C::customTerm, 0, 25), make(C::email, 5, 20)}},
      {"a custom term spanning a phone keeps both",
       {make(C::phone, 4, 14), make(C::customTerm, 4, 20)},
       {make(C::phone, 4, 14), make(C::customTerm, 4, 20)}},
      {"a lower-priority detection inside a kept one is dropped",
       {make(C::phone, 3, 9), make(C::iban, 0, 27)},
       {make(C::iban, 0, 27)}},
      {"starting together but reaching further is not within",
       {make(C::email, 0, 10), make(C::email, 0, 12)},
       {make(C::email, 0, 12)}},
      {"same priority, shorter one inside is dropped; ends inclusive",
       {make(C::deviceID, 5, 10), make(C::deviceID, 0, 10)},
       {make(C::deviceID, 0, 10)}},
      {"partial overlaps keep both, ordered by start",
       {make(C::taxCode, 5, 21), make(C::vatNumber, 0, 11)},
       {make(C::vatNumber, 0, 11), make(C::taxCode, 5, 21)}},
      {"equal starts come in priority order",
       {make(C::phone, 0, 12), make(C::customTerm, 0, 30), make(C::secret, 0, 5)},
       {make(C::secret, 0, 5), make(C::phone, 0, 12), make(C::customTerm, 0, 30)}},
      {"only kept detections drop others",
       {make(C::secret, 0, 4), make(C::iban, 0, 10), make(C::iban, 2, 8)},
       {make(C::secret, 0, 4), make(C::iban, 0, 10)}},
      {"empty ranges inside a kept range are dropped, outside kept",
       {make(C::email, 3, 3), make(C::iban, 0, 5), make(C::email, 9, 9)},
       {make(C::iban, 0, 5), make(C::email, 9, 9)}},
  };
  for (const Case& c : cases) {
    // Comparing the described forms first gives a readable failure, and the second check compares
    // the detections themselves.
    EXPECT_EQ(describe(resolveOverlaps(c.input)), describe(c.expected)) << c.name;
    EXPECT_EQ(resolveOverlaps(c.input), c.expected) << c.name;
  }
}

TEST(OverlapResolution, MatchesThePlainWalkOnRandomLists) {
  std::mt19937_64 random(20260214);
  for (int round = 0; round < 400; ++round) {
    // The first 200 rounds use at most 12 detections; the rest go up to 300.
    const int count = std::uniform_int_distribution<int>(0, round < 200 ? 12 : 300)(random);
    // Even rounds crowd the starts into 0 to 20 so that overlaps are dense, and odd rounds spread
    // them over 0 to 400.
    const int span = std::uniform_int_distribution<int>(1, round % 2 == 0 ? 20 : 400)(random);
    std::vector<Detection> detections;
    for (int k = 0; k < count; ++k) {
      // The category is cast from the enum values 0 to 9.
      const auto category = static_cast<DetectionCategory>(std::uniform_int_distribution<int>(0, 9)(random));
      const std::int64_t lower = std::uniform_int_distribution<int>(0, span)(random);
      // Lengths run from 0 to 12, so empty ranges occur too.
      const std::int64_t upper = lower + std::uniform_int_distribution<int>(0, 12)(random);
      // A letter per index gives otherwise equal detections different values, so the order among
      // ties is checked as well.
      detections.push_back(make(category, lower, upper, std::u16string(1, static_cast<char16_t>(u'a' + k % 26))));
    }
    ASSERT_EQ(resolveOverlaps(detections), resolveByPlainWalk(detections)) << "round " << round;
  }
}

}  // namespace
}  // namespace velquin
