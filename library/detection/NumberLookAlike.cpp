// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NumberLookAlike.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/detection/ContextWords.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// How far the search for a label or a neighbouring decimal reads.
constexpr std::int64_t kLongestLabelReach = 24;
constexpr std::int64_t kLongestNeighbour = 32;
constexpr std::int64_t kLongestFileEnding = 8;

bool isDigitAt(std::u16string_view text, std::int64_t at) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && isAsciiDigit(text[at]);
}

bool isWordUnit(char16_t unit) { return isAsciiLetter(unit) || unit == u'_'; }

bool isWordUnitAt(std::u16string_view text, std::int64_t at) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && isWordUnit(text[at]);
}

bool isUnitAt(std::u16string_view text, std::int64_t at, char16_t unit) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && text[at] == unit;
}

// Whether a "." and a file ending ("html", "pdf" ...) that no letter follows
// stand at `at`: the number is a file name ("2012-October/012525.html").
bool isFileEndingAt(std::u16string_view text, std::int64_t at) {
  if (!isUnitAt(text, at, u'.')) return false;
  std::int64_t end = at + 1;
  while (end < static_cast<std::int64_t>(text.size()) && end - at <= kLongestFileEnding &&
         isAsciiAlphanumeric(text[end])) {
    ++end;
  }
  if (isWordUnitAt(text, end)) return false;
  return hasContextRole(text.substr(static_cast<std::size_t>(at + 1), static_cast<std::size_t>(end - at - 1)),
                        kFileEnding);
}

// A "/" with a letter or digit before it opens the candidate: a segment of a
// path or web address ("github.com/nodejs/node/commit/3982919317").
bool isInPath(std::u16string_view text, std::int64_t start) {
  return isUnitAt(text, start - 1, u'/') && start >= 2 && isAsciiAlphanumeric(text[start - 2]);
}

bool isPartOfLongerNumberOrWord(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (isWordUnitAt(text, start - 1) || isWordUnitAt(text, end) || isUnitAt(text, start - 1, u'\\')) return true;
  const bool sign = isUnitAt(text, start - 1, u'-') && !isAsciiAlphanumeric(start >= 2 ? text[start - 2] : u' ');
  if (sign) return true;
  if (isUnitAt(text, end, u':') && isDigitAt(text, end + 1) && isDigitAt(text, end + 2)) return true;
  // The digits after a decimal point, also of a decimal written without its
  // leading zero (".0345678").
  if (isUnitAt(text, start - 1, u'.') && !(start >= 2 && isAsciiLetter(text[start - 2]))) return true;
  if (isUnitAt(text, end, u'.') && isDigitAt(text, end + 1)) return true;
  if (isFileEndingAt(text, end)) return true;
  // Inside a dotted token: "B.11.X.32509-32512.GP".
  if (isUnitAt(text, start - 1, u'.') && isUnitAt(text, end, u'.') && isWordUnitAt(text, end + 1)) return true;
  const bool versionMark = isUnitAt(text, end, u'+') || isUnitAt(text, end, u'~');
  return versionMark && end + 1 < static_cast<std::int64_t>(text.size()) && isAsciiAlphanumeric(text[end + 1]);
}

// The shape "digits, one separator, digits"; `separator` is 0 when it is not.
struct DecimalShape {
  char16_t separator = 0;
  std::int64_t integerDigits = 0;
  std::int64_t fractionDigits = 0;
  bool leadingZero = false;
};

DecimalShape decimalShape(std::u16string_view number) {
  DecimalShape shape;
  std::int64_t separatorAt = -1;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (isAsciiDigit(number[i])) continue;
    if ((number[i] != u'.' && number[i] != u',') || separatorAt >= 0) return {};
    separatorAt = static_cast<std::int64_t>(i);
  }
  if (separatorAt <= 0 || separatorAt + 1 == static_cast<std::int64_t>(number.size())) return {};
  shape.separator = number[static_cast<std::size_t>(separatorAt)];
  shape.integerDigits = separatorAt;
  shape.fractionDigits = static_cast<std::int64_t>(number.size()) - separatorAt - 1;
  shape.leadingZero = number[0] == u'0';
  return shape;
}

bool isNeighbourSeparator(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u',' || unit == u';' || unit == u'[' || unit == u']' ||
         unit == u'(' || unit == u')' || unit == u'-';
}

bool isNumberUnit(char16_t unit) { return isAsciiDigit(unit) || unit == u'.' || unit == u','; }

// Whether the token of digits, "." and "," that begins or ends at `from` (reading
// away from the candidate in `step` direction) is a number: digits, or a decimal
// with a ".".
bool isDecimalToken(std::u16string_view text, std::int64_t from, int step) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = from;
  while (i >= 0 && i < size && std::abs(i - from) < kLongestNeighbour && isNumberUnit(text[i])) i += step;
  const std::int64_t low = step > 0 ? from : i + 1;
  const std::int64_t high = step > 0 ? i : from + 1;
  if (high <= low) return false;
  const std::u16string_view token =
      text.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
  const bool digitsOnly = std::all_of(token.begin(), token.end(), isAsciiDigit);
  return digitsOnly || (decimalShape(token).separator == u'.' && isAsciiDigit(token.front()) && isAsciiDigit(token.back()));
}

// Whether the line of the candidate holds two ASCII letters in a row outside it
// (a row of names and numbers, not of numbers alone), reading at most
// kLongestNeighbour * 4 units each way.
bool lineHoldsLetters(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  const auto isLineEnd = [](char16_t unit) { return unit == u'\n' || unit == u'\r'; };
  for (std::int64_t i = start - 1; i > 0 && start - i < 4 * kLongestNeighbour && !isLineEnd(text[i]); --i) {
    if (isAsciiLetter(text[i]) && isAsciiLetter(text[i - 1])) return true;
  }
  for (std::int64_t i = end; i + 1 < size && i - end < 4 * kLongestNeighbour && !isLineEnd(text[i]); ++i) {
    if (isAsciiLetter(text[i]) && isAsciiLetter(text[i + 1])) return true;
  }
  return false;
}

// Whether a separator run is the one "," between two fields of a CSV row.
bool isFieldComma(std::u16string_view separators) { return separators == u","; }

// Another number beside the candidate, apart by separators; a neighbour in the
// next field of a CSV row whose line also holds words is not one.
bool hasNumberNeighbour(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t before = start;
  while (before > 0 && start - before < kLongestNeighbour && isNeighbourSeparator(text[before - 1])) --before;
  std::int64_t after = end;
  while (after < size && after - end < kLongestNeighbour && isNeighbourSeparator(text[after])) ++after;
  const bool numberBefore = before < start && before > 0 && isDecimalToken(text, before - 1, -1);
  const bool numberAfter = after > end && after < size && isDecimalToken(text, after, 1);
  if (!numberBefore && !numberAfter) return false;
  const bool fieldsOnly =
      (!numberBefore || isFieldComma(text.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(start - before)))) &&
      (!numberAfter || isFieldComma(text.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(after - end))));
  return !(fieldsOnly && lineHoldsLetters(text, start, end));
}

// Whether two or more of the space-separated tokens of the candidate are
// decimals ("364.869 637.184"), or a token after the first opens with one digit
// and a "." (a version or a decimal after a number: "3974  9.0.0740").
bool holdsDecimals(std::u16string_view candidate) {
  int decimals = 0;
  std::size_t tokenStart = 0;
  for (std::size_t i = 0; i <= candidate.size(); ++i) {
    if (i < candidate.size() && candidate[i] != u' ') continue;
    const std::u16string_view token = candidate.substr(tokenStart, i - tokenStart);
    if (decimalShape(token).separator == u'.') ++decimals;
    const bool opensWithDigitAndDot = token.size() > 2 && isAsciiDigit(token[0]) && token[1] == u'.';
    if (tokenStart > 0 && opensWithDigitAndDot) return true;
    tokenStart = i + 1;
  }
  return decimals >= 2;
}

bool isDecimal(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (text[start] == u'(' || text[start] == u'[') ++start;
  if (start == end) return false;
  const std::u16string_view candidate =
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (holdsDecimals(candidate)) return true;
  const DecimalShape shape = decimalShape(candidate);
  if (shape.separator == u',') return true;
  if (shape.separator != u'.') return false;
  // Only an area code (0 and one to three digits) or a mobile prefix (3 and two
  // digits) stands before the one dot of a number.
  const bool areaCode = shape.leadingZero && shape.integerDigits >= 2 && shape.integerDigits <= 4;
  const bool mobilePrefix = shape.integerDigits == 3 && candidate[0] == u'3';
  if ((!areaCode && !mobilePrefix) || shape.fractionDigits <= 2) return true;
  if (areaCode) return false;
  return isUnitAt(text, start - 1, u'-') || hasNumberNeighbour(text, start, end);
}

// Whether the digits of the candidate are six or more counting up by one
// ("0123456789"), a sample of the digits rather than a number.
bool countsUp(std::u16string_view candidate) {
  int digits = 0;
  char16_t previous = 0;
  for (char16_t unit : candidate) {
    if (!isAsciiDigit(unit)) continue;
    if (digits > 0 && unit != previous + 1) return false;
    previous = unit;
    ++digits;
  }
  return digits >= 6;
}

bool opensWithLoneDigit(std::u16string_view candidate) {
  if (candidate.find(u'+') != std::u16string_view::npos || candidate.find(u'\uFF0B') != std::u16string_view::npos) {
    return false;
  }
  const auto size = static_cast<std::int64_t>(candidate.size());
  std::int64_t i = 0;
  while (i < size && !isDecimalDigitAt(candidate, i)) i += codePointLength(candidate, i);
  if (i == size) return false;
  i += codePointLength(candidate, i);
  if (i == size || isDecimalDigitAt(candidate, i)) return false;
  const char16_t after = candidate[i];
  return after == u'.' || after == u',' || after == u' ' || after == u'-' || after == u'/';
}

bool isLabelPunctuation(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u':' || unit == u'.' || unit == u'#' || unit == u'=' ||
         unit == u'\u00B0' || unit == u'\u00BA';
}

// The word of ASCII letters, digits and "_" that ends at `end`, skipping label
// punctuation before `end`; its start is returned through `wordStart`.
std::u16string wordBefore(std::u16string_view text, std::int64_t end, std::int64_t limit, std::int64_t& wordStart) {
  std::int64_t i = end;
  while (i > limit && isLabelPunctuation(text[i - 1])) --i;
  const std::int64_t wordEnd = i;
  while (i > limit && (isAsciiAlphanumeric(text[i - 1]) || text[i - 1] == u'_')) --i;
  wordStart = i;
  return asciiLowered(text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(wordEnd - i)));
}

// Whether the candidate opens with a day (one or two digits, at most 31) or a
// year (four digits): a date after a month name, not a number after a label
// such as "Maggio: 333 1234567".
bool startsWithDayOrYear(std::u16string_view text, std::int64_t start) {
  std::int64_t i = start;
  int value = 0;
  while (isDigitAt(text, i) && i - start < 5) value = value * 10 + (text[i++] - u'0');
  const std::int64_t digits = i - start;
  return (digits >= 1 && digits <= 2 && value <= 31) || digits == 4;
}

// Whether the word right before the candidate marks it as a code: a code label
// ("fattura 0212345678"), a month before a day or year ("Nov 02 2017"), a number label right after
// a code label ("fattura n. 0212345678"), or a word holding "_" with no key
// separator after it ("S_IFREG 0100000"; "phone_number: ..." is a key).
bool followsCodeLabel(std::u16string_view text, std::int64_t start) {
  const std::int64_t limit = std::max<std::int64_t>(0, start - kLongestLabelReach);
  std::int64_t wordStart = start;
  const std::u16string word = wordBefore(text, start, limit, wordStart);
  if (word.empty() || wordStart == start) return false;
  if (word.find(u'_') != std::u16string::npos) {
    const std::u16string_view gap = text.substr(static_cast<std::size_t>(wordStart + word.size()),
                                                static_cast<std::size_t>(start - wordStart) - word.size());
    return gap.find_first_of(u":=") == std::u16string_view::npos;
  }
  const std::uint32_t roles = contextRoles(word);
  if ((roles & kCodeLabel) != 0) return true;
  if ((roles & kMonth) != 0) return startsWithDayOrYear(text, start);
  if ((roles & kNumberLabel) == 0) return false;
  std::int64_t earlierStart = wordStart;
  const std::u16string earlier =
      wordBefore(text, wordStart, std::max<std::int64_t>(0, wordStart - kLongestLabelReach), earlierStart);
  return hasContextRole(earlier, kCodeLabel);
}

}  // namespace

bool isNumberLookAlike(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const std::u16string_view candidate =
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (isPartOfLongerNumberOrWord(text, start, end) || opensWithLoneDigit(candidate) || countsUp(candidate)) {
    return true;
  }
  // A phone word on the line outweighs a path, a label or a neighbouring number.
  return (isInPath(text, start) || isDecimal(text, start, end) || followsCodeLabel(text, start)) &&
         !lineHoldsRole(text, start, end, kPhoneWord);
}

}  // namespace velquin
