// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PaymentCardDetector.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "library/detection/CardDigitGroups.h"
#include "library/detection/CardInLongerToken.h"
#include "library/detection/Checksum.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// This is also the fewest digits the pattern can match (twelve repeats plus one), so shorter
// chains or sub-spans never hold a card.
constexpr int kFewestDigits = 13;

// Start and end are UTF-16 offsets into the text; `digits` counts code points.
struct DigitGroup {
  std::int64_t start;
  std::int64_t end;
  int digits;
};

// The groups of digits of a candidate, split at its separators.
std::vector<DigitGroup> digitGroups(std::u16string_view text, std::int64_t start, std::int64_t end) {
  std::vector<DigitGroup> groups;
  std::int64_t i = start;
  // The pattern allows only single separators between digits, so each group is non-empty. The
  // `++i` after a group steps over its separator.
  while (i < end) {
    DigitGroup group{i, i, 0};
    while (i < end && text[i] != u' ' && text[i] != u'-') {
      i += codePointLength(text, i);
      ++group.digits;
    }
    group.end = i;
    groups.push_back(group);
    ++i;
  }
  return groups;
}

std::vector<int> groupDigitCounts(const std::vector<DigitGroup>& groups, std::size_t first, std::size_t last) {
  std::vector<int> counts;
  for (std::size_t k = first; k <= last; ++k) counts.push_back(groups[k].digits);
  return counts;
}

// Only number code points are kept, so "4111 1111 1111 1111" yields 16 digits for the brand and
// Luhn tests.
std::u16string numberCharacters(std::u16string_view text, std::int64_t start, std::int64_t end) {
  std::u16string digits;
  for (std::int64_t i = start; i < end;) {
    const int length = codePointLength(text, i);
    if (isNumber(codePointAt(text, i))) digits.append(text.substr(static_cast<std::size_t>(i), length));
    i += length;
  }
  return digits;
}

bool passes(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const std::u16string digits = numberCharacters(text, start, end);
  return PaymentCardDetector::brandAccepts(digits) && Checksum::passesLuhn(digits);
}

struct Span {
  std::int64_t start;
  std::int64_t end;
};

// The card within the candidate [start, end), if any.
std::optional<Span> cardWithin(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (passes(text, start, end)) return Span{start, end};
  const std::vector<DigitGroup> groups = digitGroups(text, start, end);
  // One group means the match has no separators, so the only span of whole groups is the match
  // itself, already tried above.
  if (groups.size() < 2) return std::nullopt;
  struct Candidate {
    std::size_t first;
    std::size_t last;
    int digits;
  };
  std::vector<Candidate> candidates;
  for (std::size_t first = 0; first < groups.size(); ++first) {
    int digits = 0;
    for (std::size_t last = first; last < groups.size(); ++last) {
      digits += groups[last].digits;
      // The whole run is skipped here because it already failed at the first test of cardWithin.
      const bool whole = first == 0 && last + 1 == groups.size();
      if (!whole && digits >= kFewestDigits && isCardGroupLayout(groupDigitCounts(groups, first, last))) {
        candidates.push_back({first, last, digits});
      }
      // Only four-digit groups, or 4-6 before a last group, grow into a card layout.
      const bool mayGrow = groups[last].digits == 4 ||
                           (last == first + 1 && groups[first].digits == 4 && groups[last].digits == 6);
      if (!mayGrow) break;
    }
  }
  // The enumeration runs left to right, so among equal digit counts the stable sort leaves the
  // leftmost span first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.digits > b.digits; });
  for (const Candidate& candidate : candidates) {
    const std::int64_t spanStart = groups[candidate.first].start;
    const std::int64_t spanEnd = groups[candidate.last].end;
    if (passes(text, spanStart, spanEnd)) return Span{spanStart, spanEnd};
  }
  return std::nullopt;
}

// Searches [regionStart, regionLimit) and reports every card in it.
void scanRegion(RegexSearch& search, std::u16string_view text, std::int64_t regionStart,
                std::int64_t regionLimit, std::vector<Detection>& detections) {
  std::int64_t from = regionStart;
  while (from <= regionLimit && search.find(regionStart, regionLimit, from)) {
    const std::int64_t start = search.start();
    const std::int64_t end = search.end();
    if (const std::optional<Span> card = cardWithin(text, start, end)) {
      detections.push_back(detectionAt(DetectionCategory::paymentCard, text, card->start, card->end));
      // The search resumes at the card's end rather than the match's end, so digit groups after
      // the card in the same match are searched again.
      from = card->end;
    } else {
      from = end;
    }
  }
}

// The end of the chain of digits and single separators starting at the digit at
// `start`, and the number of digits in it.
std::int64_t chainEnd(std::u16string_view text, std::int64_t start, int& digits) {
  // A separator is taken only when a digit follows it, so `end` stays after the last digit. In
  // "1234 5678-x" the chain ends after the 8 and holds 8 digits.
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = start;
  std::int64_t end = start;
  digits = 0;
  while (i < size && isDecimalDigitAt(text, i)) {
    i += codePointLength(text, i);
    ++digits;
    end = i;
    if (i + 1 < size && (text[i] == u' ' || text[i] == u'-') && isDecimalDigitAt(text, i + 1)) {
      ++i;
    }
  }
  return end;
}

int prefixValue(std::u16string_view digits, std::size_t count) {
  // A value of -1 (too few digits or a non-ASCII digit) fails every range test and falls to
  // `default` in brandAccepts.
  if (digits.size() < count) return -1;
  int value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (!isAsciiDigit(digits[k])) return -1;
    value = value * 10 + (digits[k] - u'0');
  }
  return value;
}

}  // namespace

const icu::RegexPattern& PaymentCardDetector::pattern() {
  // The look-around rejects runs that touch further ASCII digits. The body matches 13 to 19 digits
  // with at most one space or hyphen between digits and none at either end.
  static const std::unique_ptr<const icu::RegexPattern> compiled =
      compileRegex(uR"((?<![0-9])(?:\d[ -]?){12,18}\d(?![0-9]))");
  return *compiled;
}

bool PaymentCardDetector::brandAccepts(std::u16string_view digits) {
  // Length is counted in code points, so a digit outside the BMP counts once.
  const int32_t length = u_countChar32(digits.data(), static_cast<int32_t>(digits.size()));
  auto within = [length](int low, int high) { return length >= low && length <= high; };
  const int first = prefixValue(digits, 1);
  const int two = prefixValue(digits, 2);
  const int three = prefixValue(digits, 3);
  const int four = prefixValue(digits, 4);
  // "4111111111111111" begins with 4 and has 16 digits, so it is accepted. "378282246310005" has
  // the prefix 37 and 15 digits, so it is accepted too.
  switch (first) {
    case 4:
      return length == 13 || length == 16 || length == 19;
    case 3:
      if (two == 34 || two == 37) return length == 15;
      if (four >= 3528 && four <= 3589) return within(16, 19);
      if (three >= 300 && three <= 305) return within(14, 19);
      if (two == 36 || two == 38 || two == 39) return within(14, 19);
      return false;
    case 5:
      if (two >= 51 && two <= 55) return length == 16;
      return within(12, 19);
    case 2:
      return four >= 2221 && four <= 2720 && length == 16;
    case 6:
      return within(12, 19);
    default:
      return false;
  }
}

std::vector<Detection> PaymentCardDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  RegexSearch search(pattern(), text);
  const auto size = static_cast<std::int64_t>(text.size());
  if (mode_ == ScanMode::plain) {
    scanRegion(search, text, 0, size, detections);
    dropCardsInNumberTables(text, detections);
    dropCardsInLongerTokens(text, detections);
    return detections;
  }
  // A match is made of digits and single separators, so it lies inside one
  // maximal chain of them; only chains with enough digits are searched.
  std::int64_t i = 0;
  // Scanning stops once the regex search reports a failure, and the detections found so far are
  // kept.
  while (i < size && !search.failed()) {
    if (!isDecimalDigitAt(text, i)) {
      ++i;
      continue;
    }
    int digits = 0;
    const std::int64_t end = chainEnd(text, i, digits);
    if (digits >= kFewestDigits) scanRegion(search, text, i, end, detections);
    // Jumping to the chain's end resumes at a non-digit, so no chain is scanned twice.
    i = end;
  }
  dropCardsInNumberTables(text, detections);
  dropCardsInLongerTokens(text, detections);
  return detections;
}

}  // namespace velquin
