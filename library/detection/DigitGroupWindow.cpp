// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/DigitGroupWindow.h"

#include <string>
#include <vector>

#include "library/detection/PhoneNumberValidity.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// The matcher's digit blocks hold up to 20 digits and a national number up to
// 17; a candidate within this bound is one block sequence and parses whole.
constexpr int kMostDigits = 17;

// The matcher drops a candidate after a Latin letter, "%" or a currency sign.
bool passesCheckBefore(char16_t unit) {
  return unit < 0x80 && !isAsciiLetter(unit) && unit != u'%' && unit != u'$';
}

// After a candidate the same holds, and ":" may make it a time stamp.
bool passesCheckAfter(char16_t unit) { return passesCheckBefore(unit) && unit != u':'; }

struct Range {
  std::int64_t start;
  std::int64_t end;
};

// The candidate a window holds, when it has the plain shape.
struct Candidate {
  Range range{0, 0};
  bool plus = false;
  bool bracket = false;
};

// Reads the digits at `i`; returns how many.
int readDigits(std::u16string_view text, std::int64_t& i, std::int64_t end) {
  const std::int64_t from = i;
  while (i < end && isAsciiDigit(text[i])) ++i;
  return static_cast<int>(i - from);
}

bool isSpaceOrDot(char16_t unit) { return unit == u' ' || unit == u'.'; }

// The candidate of the window [start, end): spaces and dots, then "+", "(" or a
// bracketed group such as "(06) ", then digit groups joined by single spaces or
// dots, then only spaces and dots. False for any other shape. (An opening
// bracket need not be closed: the matcher allows a leading one to stay open.)
bool readCandidate(std::u16string_view text, std::int64_t start, std::int64_t end, Candidate& candidate) {
  std::int64_t i = start;
  while (i < end && isSpaceOrDot(text[i])) ++i;
  candidate.range.start = i;
  int digits = 0;
  if (i < end && text[i] == u'+') {
    candidate.plus = true;
    ++i;
  } else if (i < end && text[i] == u'(') {
    candidate.bracket = true;
    ++i;
    const std::int64_t groupStart = i;
    const int inside = readDigits(text, i, end);
    if (inside > 0 && i < end && text[i] == u')') {
      digits += inside;
      ++i;
      if (i < end && text[i] == u' ') ++i;
    } else {
      i = groupStart;
    }
  }
  while (true) {
    const int group = readDigits(text, i, end);
    if (group == 0) return false;
    digits += group;
    if (i + 1 < end && isSpaceOrDot(text[i]) && isAsciiDigit(text[i + 1])) {
      ++i;
      continue;
    }
    break;
  }
  candidate.range.end = i;
  for (; i < end; ++i) {
    if (!isSpaceOrDot(text[i])) return false;
  }
  return digits <= kMostDigits;
}

bool neighboursPass(std::u16string_view text, std::int64_t start, std::int64_t end, const Candidate& candidate) {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  // A candidate opened by "+" or "(" is not checked before; one after a space
  // or dot of its window passes.
  const bool before = candidate.plus || candidate.bracket || candidate.range.start > start || start == 0 ||
                      passesCheckBefore(text[start - 1]);
  const bool after = candidate.range.end < end || end == size || passesCheckAfter(text[end]);
  return before && after;
}

// The validity of the number the matcher parses from [range) of `text`.
DigitValidity validityOf(std::u16string_view text, Range range) {
  std::string digits;
  for (std::int64_t i = range.start; i < range.end; ++i) {
    if (isAsciiDigit(text[i])) digits.push_back(static_cast<char>(text[i]));
  }
  if (digits.empty()) return DigitValidity::invalid;
  return validityOfDigits(digits, text[range.start] == u'+');
}

// The texts the matcher tries when the whole candidate is invalid: for dots,
// then for spaces, the text before the first separator and each group after
// one. (The bracket split gives the empty text and the whole candidate again.)
void innerGroups(std::u16string_view text, Range candidate, std::vector<Range>& groups) {
  groups.clear();
  for (char16_t separator : {u'.', u' '}) {
    std::int64_t groupStart = candidate.start;
    bool split = false;
    for (std::int64_t i = candidate.start; i <= candidate.end; ++i) {
      if (i < candidate.end && text[i] != separator) continue;
      if (i == candidate.end && !split) break;
      groups.push_back({groupStart, i});
      groupStart = i + 1;
      split = true;
    }
  }
}

}  // namespace

DigitGroupDecision decideDigitGroupWindow(std::u16string_view text, std::int64_t start, std::int64_t end) {
  Candidate candidate;
  if (!readCandidate(text, start, end, candidate) || !neighboursPass(text, start, end, candidate)) return {};
  switch (validityOf(text, candidate.range)) {
    case DigitValidity::valid:
      return {DigitGroupDecision::whole, candidate.range.start, candidate.range.end};
    case DigitValidity::unknown:
      return {};
    case DigitValidity::invalid:
      break;
  }
  std::vector<Range> groups;
  innerGroups(text, candidate.range, groups);
  for (const Range& group : groups) {
    if (validityOf(text, group) != DigitValidity::invalid) return {};
  }
  return {DigitGroupDecision::nothing};
}

}  // namespace velquin
