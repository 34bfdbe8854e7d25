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

// How far along its line the context of a card in a link or file name is read.
constexpr std::int64_t kLineReach = 160;

bool isLineEnd(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }

// Whether the card at [start, end) is a segment of a path or link ("/" or "\"
// right before it: "/admin/orders/5672019860395") or the stem of a file name (a
// "." and a file ending right after it: "6370374244797.json").
bool isPathSegmentOrFileName(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (start > 0 && (text[start - 1] == u'/' || text[start - 1] == u'\\')) return true;
  const auto size = static_cast<std::int64_t>(text.size());
  if (end >= size || text[end] != u'.') return false;
  std::int64_t wordEnd = end + 1;
  while (wordEnd < size && isAsciiAlphanumeric(text[wordEnd])) ++wordEnd;
  return wordEnd > end + 1 &&
         hasContextRole(text.substr(static_cast<std::size_t>(end + 1), static_cast<std::size_t>(wordEnd - end - 1)),
                        kFileEnding);
}

// Whether an expiry, a month and a year ("12/27", "09/2027"), stands alone at
// `at`: no digit or "/" touches it.
bool isExpiryAt(std::u16string_view text, std::int64_t at) {
  const auto size = static_cast<std::int64_t>(text.size());
  const auto digit = [&](std::int64_t i) { return i >= 0 && i < size && isAsciiDigit(text[i]); };
  const auto edge = [&](std::int64_t i) { return i < 0 || i >= size || (!isAsciiDigit(text[i]) && text[i] != u'/'); };
  if (!digit(at) || !digit(at + 1) || at + 2 >= size || text[at + 2] != u'/' || !edge(at - 1)) return false;
  const int month = (text[at] - u'0') * 10 + (text[at + 1] - u'0');
  if (month < 1 || month > 12 || !digit(at + 3) || !digit(at + 4)) return false;
  if (edge(at + 5)) return true;
  return digit(at + 5) && digit(at + 6) && edge(at + 7);
}

// Whether a card word or brand ("carta", "card", "Visa", "pay" ...) or an expiry
// stands on the line of [start, end), at most kLineReach units away.
bool hasCardContext(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (lineHoldsRole(text, start, end, kCardBrand)) return true;
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t i = start - 1; i >= 0 && start - i <= kLineReach && !isLineEnd(text[i]); --i) {
    if (isExpiryAt(text, i)) return true;
  }
  for (std::int64_t i = end; i < size && i - end <= kLineReach && !isLineEnd(text[i]); ++i) {
    if (isExpiryAt(text, i)) return true;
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
  if (unitIs(text, start - 1, isSlash) && unitIs(text, start - 2, isAsciiAlphanumeric) &&
      followsRecordSegment(text, start - 1)) {
    return true;
  }
  return isPathSegmentOrFileName(text, start, end) && !hasCardContext(text, start, end);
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
