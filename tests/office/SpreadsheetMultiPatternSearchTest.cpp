// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/MultiPatternSearch.h"

#include <gtest/gtest.h>

#include <random>

namespace velquin {
namespace {

using Match = MultiPatternSearch<char>::Match;

// Leftmost-longest by definition: at each position, the longest pattern starting
// there (first listed among equals); resume after it.
std::vector<Match> bruteForce(const std::vector<std::string>& patterns, std::string_view text) {
  // Tries every pattern at each position and keeps the longest. The strict > keeps the first
  // listed among equal lengths, and substr clamps at the end, so a pattern longer than the rest
  // never compares equal. Empty patterns are skipped, and i always advances.
  std::vector<Match> found;
  std::size_t i = 0;
  while (i < text.size()) {
    std::optional<Match> best;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      const auto& pattern = patterns[p];
      if (pattern.empty() || text.substr(i, pattern.size()) != pattern) continue;
      if (!best || pattern.size() > best->length) best = Match{i, pattern.size(), p};
    }
    if (best) {
      found.push_back(*best);
      i += best->length;
    } else {
      ++i;
    }
  }
  return found;
}

// Each Match is {start, length, pattern index}. A match found first blocks any overlapping later
// one: with cdef and bcd over abcdef, bcd at 1 wins and cdef at 2 is never reported. With a, aa
// and aaa over aaaa the result is aaa at 0, then a at 3.
TEST(SpreadsheetMultiPatternSearch, LeftmostLongestTable) {
  struct Case {
    std::vector<std::string> patterns;
    std::string text;
    std::vector<Match> matches;
  } cases[] = {
      {{"abcd", "bc"}, "xabcdx", {{1, 4, 0}}},
      {{"bc", "abcd"}, "xabcx", {{2, 2, 0}}},
      {{"abcd", "cdef"}, "abcdef", {{0, 4, 0}}},
      {{"cdef", "bcd"}, "abcdef", {{1, 3, 1}}},
      {{"aa"}, "aaaaa", {{0, 2, 0}, {2, 2, 0}}},
      {{"a", "aa", "aaa"}, "aaaa", {{0, 3, 2}, {3, 1, 0}}},
      {{"x", "x"}, "x", {{0, 1, 0}}},
      {{"", "b"}, "ab", {{1, 1, 1}}},
      {{}, "abc", {}},
      {{"\xE8", "\xC3\xA8"}, "\xC3\xA8\xE8", {{0, 2, 1}, {2, 1, 0}}},
  };
  for (const auto& c : cases) {
    MultiPatternSearch<char> search(c.patterns);
    EXPECT_EQ(search.findAll(c.text), c.matches) << c.text;
    EXPECT_EQ(search.containsAny(c.text), !c.matches.empty()) << c.text;
  }
}

TEST(SpreadsheetMultiPatternSearch, AgreesWithBruteForceOnRandomTexts) {
  // The fixed seed makes every run repeat. A three-letter alphabet and patterns of 1 to 5 letters
  // give many overlapping and shared-prefix matches in texts of 1 to 60 letters.
  std::mt19937 random(7);
  auto randomString = [&](std::size_t maxLength) {
    std::string s(1 + random() % maxLength, 'a');
    for (char& c : s) c = static_cast<char>('a' + random() % 3);
    return s;
  };
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> patterns;
    for (int p = 0, n = 1 + static_cast<int>(random() % 6); p < n; ++p) patterns.push_back(randomString(5));
    const std::string text = randomString(60);
    MultiPatternSearch<char> search(patterns);
    ASSERT_EQ(search.findAll(text), bruteForce(patterns, text)) << text;
  }
}

TEST(SpreadsheetMultiPatternSearch, Utf16UnitsOutsideTheBmpAndHighCodeUnits) {
  // Patterns compare UTF-16 units. The decomposed o plus U+0300 is not matched by the precomposed
  // U+00F2, so the first match starts after the 7 units of the first word and its space. U+1F600
  // is a two-unit surrogate pair, and U+FFFF is the highest unit.
  MultiPatternSearch<char16_t> search({u"Nicolo\u0300", u"\U0001F600x", u"\uFFFF"});
  const std::u16string text = u"Nicol\u00F2 Nicolo\u0300 \U0001F600x\uFFFF";
  const auto matches = search.findAll(text);
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].start, 7u);
  EXPECT_EQ(matches[1].pattern, 1u);
  EXPECT_EQ(matches[2].pattern, 2u);
  EXPECT_FALSE(search.containsAny(u"Nicol\u00F2"));
}

}  // namespace
}  // namespace velquin
