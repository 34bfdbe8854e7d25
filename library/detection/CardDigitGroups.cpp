// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CardDigitGroups.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

constexpr int kMostGroupsBesideCards = 2;

bool isSeparator(char16_t unit) { return unit == u' ' || unit == u'-'; }

// Whether a separator at `at` joins two digits.
bool joinsDigits(std::u16string_view text, std::int64_t at) {
  return at > 0 && at + 1 < static_cast<std::int64_t>(text.size()) && isSeparator(text[at]) &&
         isDecimalDigitAt(text, at + 1) && (isDecimalDigitAt(text, at - 1) || U16_IS_TRAIL(text[at - 1]));
}

// The start of the chain of digit groups holding the digit at `at`.
std::int64_t chainStart(std::u16string_view text, std::int64_t at) {
  std::int64_t i = at;
  while (i > 0) {
    std::int64_t previous = i - 1;
    if (previous > 0 && U16_IS_TRAIL(text[previous]) && U16_IS_LEAD(text[previous - 1])) --previous;
    if (isDecimalDigitAt(text, previous) || joinsDigits(text, previous)) {
      i = previous;
    } else {
      break;
    }
  }
  return i;
}

struct Group {
  std::int64_t start;
  std::int64_t end;
};

// The digit groups of the chain that starts at `start`.
std::vector<Group> chainGroups(std::u16string_view text, std::int64_t start) {
  std::vector<Group> groups;
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = start;
  while (i < size && isDecimalDigitAt(text, i)) {
    Group group{i, i};
    while (i < size && isDecimalDigitAt(text, i)) i += codePointLength(text, i);
    group.end = i;
    groups.push_back(group);
    if (!joinsDigits(text, i)) break;
    ++i;
  }
  return groups;
}

// The value of a group of one to four ASCII digits (a month, a year); -1 for any
// other group, so a long run of digits never overflows.
int groupValue(std::u16string_view text, const Group& group) {
  if (group.end - group.start > 4) return -1;
  int value = 0;
  for (std::int64_t i = group.start; i < group.end; ++i) {
    if (!isAsciiDigit(text[i])) return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

// An expiry month (01 to 12), its year in two or four digits, and a security
// code of three or four digits: groups `first` to `first` + 2.
bool isExpiryAndCode(std::u16string_view text, const std::vector<Group>& groups, std::size_t first) {
  const auto digits = [&](std::size_t g) { return groups[g].end - groups[g].start; };
  const int month = groupValue(text, groups[first]);
  return digits(first) == 2 && month >= 1 && month <= 12 && (digits(first + 1) == 2 || digits(first + 1) == 4) &&
         groupValue(text, groups[first + 1]) >= 0 && digits(first + 2) >= 3 && digits(first + 2) <= 4;
}

}  // namespace

bool isCardGroupLayout(const std::vector<int>& groupDigits) {
  if (groupDigits.size() == 1) return true;
  if (groupDigits == std::vector<int>{4, 6, 5} || groupDigits == std::vector<int>{4, 6, 4}) return true;
  if (groupDigits.size() < 4) return false;
  const bool fours = std::all_of(groupDigits.begin(), groupDigits.end() - 1, [](int digits) { return digits == 4; });
  return fours && groupDigits.back() >= 1 && groupDigits.back() <= 4;
}

void dropCardsInNumberTables(std::u16string_view text, std::vector<Detection>& cards) {
  std::map<std::int64_t, std::vector<std::size_t>> cardsByChain;
  for (std::size_t k = 0; k < cards.size(); ++k) {
    cardsByChain[chainStart(text, cards[k].utf16Range.lowerBound)].push_back(k);
  }
  std::vector<bool> dropped(cards.size(), false);
  for (const auto& [start, members] : cardsByChain) {
    int besideCards = 0;
    const std::vector<Group> groups = chainGroups(text, start);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Group& group = groups[g];
      const bool inCard = std::any_of(members.begin(), members.end(), [&](std::size_t k) {
        return cards[k].utf16Range.lowerBound <= group.start && group.end <= cards[k].utf16Range.upperBound;
      });
      const bool endsCard = std::any_of(members.begin(), members.end(),
                                        [&](std::size_t k) { return cards[k].utf16Range.upperBound == group.end; });
      if (endsCard && g + 3 < groups.size() && isExpiryAndCode(text, groups, g + 1)) {
        g += 3;
        continue;
      }
      if (!inCard) ++besideCards;
    }
    if (besideCards > kMostGroupsBesideCards) {
      for (std::size_t k : members) dropped[k] = true;
    }
  }
  std::vector<Detection> kept;
  for (std::size_t k = 0; k < cards.size(); ++k) {
    if (!dropped[k]) kept.push_back(std::move(cards[k]));
  }
  cards = std::move(kept);
}

}  // namespace velquin
