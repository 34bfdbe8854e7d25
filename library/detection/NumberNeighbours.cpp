// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NumberNeighbours.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// How far the search for a neighbouring number reads, and how long a row the
// search for its header reads.
constexpr std::int64_t kLongestNeighbour = 32;
constexpr std::int64_t kLongestRow = 1024;

bool isLineEnd(char16_t unit) { return unit == u'\n' || unit == u'\r'; }

bool isNeighbourSeparator(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u',' || unit == u';' || unit == u'[' || unit == u']' ||
         unit == u'(' || unit == u')' || unit == u'-';
}

bool isNumberUnit(char16_t unit) { return isAsciiDigit(unit) || unit == u'.' || unit == u','; }

// Whether the token of digits, "." and "," that begins or ends at `from` (reading
// away from the candidate in `step` direction) is a number: digits, or digits,
// one "." and digits.
bool isNumberToken(std::u16string_view text, std::int64_t from, int step) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = from;
  while (i >= 0 && i < size && std::abs(i - from) < kLongestNeighbour && isNumberUnit(text[i])) i += step;
  const std::int64_t low = step > 0 ? from : i + 1;
  const std::int64_t high = step > 0 ? i : from + 1;
  if (high <= low) return false;
  const std::u16string_view token = text.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
  if (token.find(u',') != std::u16string_view::npos || !isAsciiDigit(token.front()) || !isAsciiDigit(token.back())) {
    return false;
  }
  return std::count(token.begin(), token.end(), u'.') <= 1;
}

// Whether two ASCII letters stand in a row in `stretch`: a word.
bool holdsWord(std::u16string_view stretch) {
  for (std::size_t i = 1; i < stretch.size(); ++i) {
    if (isAsciiLetter(stretch[i]) && isAsciiLetter(stretch[i - 1])) return true;
  }
  return false;
}

// Whether the line of the candidate holds a word outside it (a row of names and
// numbers, not of numbers alone), reading at most kLongestNeighbour * 4 units
// each way.
bool lineHoldsWord(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = start;
  while (from > 0 && start - from < 4 * kLongestNeighbour && !isLineEnd(text[from - 1])) --from;
  std::int64_t to = end;
  while (to < size && to - end < 4 * kLongestNeighbour && !isLineEnd(text[to])) ++to;
  return holdsWord(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(start - from))) ||
         holdsWord(text.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(to - end)));
}

// Whether a separator run parts two fields of a delimited row: it opens with
// ",", ";" or a tab, and holds nothing but that delimiter (empty fields) and
// spaces after it.
bool isFieldDelimiter(std::u16string_view separators) {
  if (separators.empty()) return false;
  const char16_t delimiter = separators.front();
  if (delimiter != u',' && delimiter != u';' && delimiter != u'\t') return false;
  return std::all_of(separators.begin(), separators.end(),
                     [delimiter](char16_t unit) { return unit == delimiter || unit == u' '; });
}

// Whether the line of `at` is a row under a header: the first line of the text,
// another line, holds words and as many `delimiter` as it.
bool standsUnderHeader(std::u16string_view text, std::int64_t at, char16_t delimiter) {
  const std::optional<std::u16string_view> row = lineWithin(text, at, kLongestRow);
  const std::optional<std::u16string_view> header = lineWithin(text, 0, kLongestRow);
  if (!row || !header || row->data() == header->data() || !holdsWord(*header)) return false;
  return std::count(row->begin(), row->end(), delimiter) == std::count(header->begin(), header->end(), delimiter);
}

int twoDigitsAt(std::u16string_view text, std::int64_t at) {
  if (!isAsciiDigitAt(text, at) || !isAsciiDigitAt(text, at + 1)) return -1;
  return (text[at] - u'0') * 10 + (text[at + 1] - u'0');
}

// Whether a time of day, "H.MM", "HH.MM", "H:MM" or "HH:MM" (hours to 23,
// minutes to 59), ends at `end` with no other number before it.
bool isTimeOfDayEndingAt(std::u16string_view text, std::int64_t end) {
  const int minutes = twoDigitsAt(text, end - 2);
  if (minutes < 0 || minutes > 59 || !(isUnitAt(text, end - 3, u'.') || isUnitAt(text, end - 3, u':'))) {
    return false;
  }
  std::int64_t hoursStart = end - 4;
  if (!isAsciiDigitAt(text, hoursStart)) return false;
  if (isAsciiDigitAt(text, hoursStart - 1)) --hoursStart;
  const int hours = end - 3 - hoursStart == 2 ? twoDigitsAt(text, hoursStart) : text[hoursStart] - u'0';
  if (hours > 23 || isNumberUnit(hoursStart > 0 ? text[hoursStart - 1] : u' ')) return false;
  std::int64_t i = hoursStart;
  while (i > 0 && hoursStart - i < kLongestNeighbour && (text[i - 1] == u' ' || text[i - 1] == u'\t')) --i;
  return i == 0 || !isNumberUnit(text[i - 1]);
}

}  // namespace

bool hasNumberNeighbour(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t before = start;
  while (before > 0 && start - before < kLongestNeighbour && isNeighbourSeparator(text[before - 1])) --before;
  std::int64_t after = end;
  while (after < size && after - end < kLongestNeighbour && isNeighbourSeparator(text[after])) ++after;
  const bool numberBefore = before < start && before > 0 && isNumberToken(text, before - 1, -1);
  const bool numberAfter = after > end && after < size && isNumberToken(text, after, 1);
  if (!numberBefore && !numberAfter) return false;
  const bool words = lineHoldsWord(text, start, end);
  // Whether the neighbour reached across `separators` is a field of its own.
  const auto apart = [&](bool number, std::u16string_view separators, char16_t bracket, bool timeOfDay) {
    if (!number) return true;
    if (isFieldDelimiter(separators)) return words || standsUnderHeader(text, start, separators.front());
    return words && (separators.find(bracket) != std::u16string_view::npos || timeOfDay);
  };
  const std::u16string_view separatorsBefore =
      text.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(start - before));
  const std::u16string_view separatorsAfter =
      text.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(after - end));
  return !(apart(numberBefore, separatorsBefore, u')', numberBefore && isTimeOfDayEndingAt(text, before)) &&
           apart(numberAfter, separatorsAfter, u'(', false));
}

}  // namespace velquin
