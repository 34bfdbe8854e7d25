// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CardInLongerToken.h"

#include <cstdint>

#include "library/detection/ContextWords.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

bool unitIs(std::u16string_view text, std::int64_t at, bool (*test)(char16_t)) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && test(text[at]);
}

bool isWordUnit(char16_t unit) { return isAsciiLetter(unit) || unit == u'_'; }
bool isDot(char16_t unit) { return unit == u'.'; }
bool isDash(char16_t unit) { return unit == u'-'; }
bool isSlash(char16_t unit) { return unit == u'/'; }

// The ASCII letters right before `end`.
std::u16string_view wordEndingAt(std::u16string_view text, std::int64_t end) {
  std::int64_t start = end;
  while (start > 0 && isAsciiLetter(text[start - 1])) --start;
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Whether the path segment before the one that begins after `slash` names a
// record that is no card ("/testcase-detail/", "/feature/"), its words cut at
// "-" and "_".
bool followsRecordSegment(std::u16string_view text, std::int64_t slash) {
  const auto endsSegment = [](char16_t unit) { return unit == u'/' || unit == u' ' || unit == u'\t' || unit == u'\n'; };
  std::int64_t i = slash;
  while (i > 0 && !endsSegment(text[i - 1])) {
    const std::int64_t wordEnd = i;
    while (i > 0 && isAsciiLetter(text[i - 1])) --i;
    const std::u16string_view word = text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(wordEnd - i));
    if (!word.empty() && hasContextRole(word, kRecordSegment)) return true;
    if (i > 0 && !endsSegment(text[i - 1]) && !isAsciiLetter(text[i - 1])) --i;
  }
  return false;
}

bool isInLongerToken(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (unitIs(text, start - 1, isWordUnit) || unitIs(text, end, isWordUnit)) return true;
  if (unitIs(text, start - 1, isDot) && unitIs(text, start - 2, isAsciiDigit)) return true;
  if (unitIs(text, end, isDot) && unitIs(text, end + 1, isAsciiDigit)) return true;
  if (unitIs(text, start - 1, isDash) && unitIs(text, start - 2, isAsciiLetter)) {
    return !hasContextRole(wordEndingAt(text, start - 1), kCardBrand);
  }
  return unitIs(text, start - 1, isSlash) && unitIs(text, start - 2, isAsciiAlphanumeric) &&
         followsRecordSegment(text, start - 1);
}

}  // namespace

void dropCardsInLongerTokens(std::u16string_view text, std::vector<Detection>& cards) {
  std::vector<Detection> kept;
  for (Detection& card : cards) {
    if (!isInLongerToken(text, card.utf16Range.lowerBound, card.utf16Range.upperBound)) {
      kept.push_back(std::move(card));
    }
  }
  cards = std::move(kept);
}

}  // namespace velquin
