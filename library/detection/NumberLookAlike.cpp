// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NumberLookAlike.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "library/detection/ContextWords.h"
#include "library/detection/NameData.h"
#include "library/detection/NumberNeighbours.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// How far the search for a label, or for the word before a sign, reads.
constexpr std::int64_t kLongestLabelReach = 24;
constexpr std::int64_t kLongestSignGap = 32;
constexpr std::int64_t kLongestFileEnding = 8;

bool isWordUnit(char16_t unit) { return isAsciiLetter(unit) || unit == u'_'; }

bool isWordUnitAt(std::u16string_view text, std::int64_t at) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && isWordUnit(text[at]);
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

bool isLetterUnit(char16_t unit) { return unit < 0xD800 && u_isalpha(unit); }

// A "_" and a word right after the number ("340 2298815_casa", a note on the
// number) hide it only when no phone word stands on the line.
bool isNotedByWordAfter(std::u16string_view text, std::int64_t start, std::int64_t end) {
  return isUnitAt(text, end, u'_') && end + 1 < static_cast<std::int64_t>(text.size()) &&
         isAsciiLetter(text[end + 1]) && lineHoldsPhoneWord(text, start, end);
}

// A "-" right before the number, with no letter or digit before it, is a sign
// unless a word stands before it across spaces ("Mario Rossi -3331234567", a
// dash): "{-32 -250 1048 750}", "x = -0612345678", " *   -075258".
bool isSignedNumber(std::u16string_view text, std::int64_t start) {
  if (!isUnitAt(text, start - 1, u'-') || (start >= 2 && isAsciiAlphanumeric(text[start - 2]))) return false;
  std::int64_t i = start - 1;
  while (i > 0 && start - i < kLongestSignGap && (text[i - 1] == u' ' || text[i - 1] == u'\t')) --i;
  return i == 0 || !isLetterUnit(text[i - 1]);
}

// A "." right before the number that is a decimal point: no letter stands before
// it, and no other "." (an ellipsis: "chiamami...3495821734").
bool followsDecimalPoint(std::u16string_view text, std::int64_t start) {
  if (!isUnitAt(text, start - 1, u'.')) return false;
  return !(start >= 2 && (isAsciiLetter(text[start - 2]) || text[start - 2] == u'.'));
}

bool isPartOfLongerNumberOrWord(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (isWordUnitAt(text, start - 1) || isUnitAt(text, start - 1, u'\\')) return true;
  if (isWordUnitAt(text, end) && !isNotedByWordAfter(text, start, end)) return true;
  if (isSignedNumber(text, start)) return true;
  if (isUnitAt(text, end, u':') && isAsciiDigitAt(text, end + 1) && isAsciiDigitAt(text, end + 2)) return true;
  // The digits after a decimal point, also of a decimal written without its
  // leading zero (".0345678").
  if (followsDecimalPoint(text, start)) return true;
  if (isUnitAt(text, end, u'.') && isAsciiDigitAt(text, end + 1)) return true;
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

// Two dots in a row join the ends of a range ("-32768..32767"), never the groups
// of a number.
bool isRange(std::u16string_view candidate) { return candidate.find(u"..") != std::u16string_view::npos; }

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

// Whether the candidate opens like a date after a month name: with a year (four
// digits), or a day (one or two digits, at most 31) not followed by a group of
// more than four digits; not a number after a label such as "Maggio: 333
// 1234567", nor a landline such as "06 44231187".
bool opensLikeADate(std::u16string_view text, std::int64_t start) {
  std::int64_t i = start;
  int value = 0;
  while (isAsciiDigitAt(text, i) && i - start < 5) value = value * 10 + (text[i++] - u'0');
  const std::int64_t digits = i - start;
  if (digits == 4) return true;
  if (digits < 1 || digits > 2 || value > 31) return false;
  if (!isUnitAt(text, i, u' ') && !isUnitAt(text, i, u'.') && !isUnitAt(text, i, u'/') && !isUnitAt(text, i, u'-')) {
    return true;
  }
  std::int64_t next = i + 1;
  while (isAsciiDigitAt(text, next) && next - i <= 5) ++next;
  return next - i - 1 <= 4;
}

// Whether the word at [wordStart, wordEnd) is capitalised and follows a
// capitalised given name of the name tables across one space: a surname
// ("Luca Maggio", "Paolo Aprile"), not a month.
bool isSurnameAfterGivenName(std::u16string_view text, std::int64_t wordStart, std::int64_t wordEnd) {
  if (wordEnd <= wordStart || !u_isupper(text[wordStart]) || wordStart < 3 || text[wordStart - 1] != u' ') return false;
  const std::int64_t givenEnd = wordStart - 1;
  std::int64_t givenStart = givenEnd;
  while (givenStart > 0 && givenEnd - givenStart < kLongestLabelReach && isLetterUnit(text[givenStart - 1])) {
    --givenStart;
  }
  if (givenEnd - givenStart < 2 || !u_isupper(text[givenStart])) return false;
  return NameData::shared().isGivenName(
      text.substr(static_cast<std::size_t>(givenStart), static_cast<std::size_t>(givenEnd - givenStart)));
}

// Whether `word` (ASCII letters, digits and "_") names a constant: it holds "_"
// and every letter in it is a capital ("EPOLL_CLOEXEC").
bool isConstantName(std::u16string_view word) {
  return std::none_of(word.begin(), word.end(), [](char16_t unit) { return unit >= u'a' && unit <= u'z'; }) &&
         std::any_of(word.begin(), word.end(), isAsciiLetter);
}

// Whether the word right before the candidate marks it as a code: a code label
// ("fattura 0212345678"), a month before a date ("Nov 02 2017") unless the month
// is a surname after a given name, a number label right after a code label
// ("fattura n. 0212345678"), or a word holding "_" with no key separator after
// it ("S_IFREG 0100000"; "phone_number: ..." is a key) or naming a constant in
// capitals ("EPOLL_CLOEXEC = 02000000").
bool followsCodeLabel(std::u16string_view text, std::int64_t start) {
  const std::int64_t limit = std::max<std::int64_t>(0, start - kLongestLabelReach);
  std::int64_t wordStart = start;
  const std::u16string word = wordBefore(text, start, limit, wordStart);
  if (word.empty() || wordStart == start) return false;
  const auto wordEnd = wordStart + static_cast<std::int64_t>(word.size());
  if (word.find(u'_') != std::u16string::npos) {
    const std::u16string_view gap =
        text.substr(static_cast<std::size_t>(wordEnd), static_cast<std::size_t>(start - wordEnd));
    return gap.find_first_of(u":=") == std::u16string_view::npos ||
           isConstantName(text.substr(static_cast<std::size_t>(wordStart), word.size()));
  }
  const std::uint32_t roles = contextRoles(word);
  if ((roles & kCodeLabel) != 0) return true;
  if ((roles & kMonth) != 0) return opensLikeADate(text, start) && !isSurnameAfterGivenName(text, wordStart, wordEnd);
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
  if (isPartOfLongerNumberOrWord(text, start, end) || opensWithLoneDigit(candidate) || countsUp(candidate) ||
      isRange(candidate)) {
    return true;
  }
  // A phone word on the line outweighs a path, a label or a neighbouring number.
  return (isInPath(text, start) || isDecimal(text, start, end) || followsCodeLabel(text, start)) &&
         !lineHoldsPhoneWord(text, start, end);
}

}  // namespace velquin
