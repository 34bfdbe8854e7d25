// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneLookAlike.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "library/detection/NumberLookAlike.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// The value of the `count` ASCII digits at `at`, or -1 when they are not all
// ASCII digits or do not fit in `text`.
int digitsAt(std::u16string_view text, std::int64_t at, int count) {
  if (at < 0 || at + count > static_cast<std::int64_t>(text.size())) return -1;
  int value = 0;
  for (std::int64_t i = at; i < at + count; ++i) {
    if (!isAsciiDigit(text[i])) return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

// Two digits (at most 60) right after the hours and minutes "H:MM:" or
// "HH:MM:" of a clock time: the seconds, and whatever follows them on a date line.
bool startsAtClockSeconds(std::u16string_view text, std::int64_t start) {
  const int seconds = digitsAt(text, start, 2);
  if (seconds < 0 || seconds > 60) return false;
  if (start < 4 || text[start - 1] != u':' || text[start - 4] != u':') return false;
  const int minutes = digitsAt(text, start - 3, 2);
  if (minutes < 0 || minutes > 59) return false;
  const std::int64_t hoursLength = isAsciiDigitAt(text, start - 6) ? 2 : 1;
  const int hours = digitsAt(text, start - 4 - hoursLength, static_cast<int>(hoursLength));
  return hours >= 0 && hours <= 24 && !isAsciiDigitAt(text, start - 5 - hoursLength);
}

constexpr std::int64_t kLongestVersion = 64;

// Letters, digits and the punctuation of a package version.
bool isVersionCharacter(char16_t unit) {
  return isAsciiAlphanumeric(unit) || unit == u'.' || unit == u'+' || unit == u'~' || unit == u':' ||
         unit == u'-';
}

// Whether the all-digit parts of a revision (split at ".", "+" and "~") have
// one or two digits each.
bool hasShortNumberParts(std::u16string_view revision) {
  std::size_t partStart = 0;
  for (std::size_t i = 0; i <= revision.size(); ++i) {
    if (i < revision.size() && revision[i] != u'.' && revision[i] != u'+' && revision[i] != u'~') continue;
    const std::u16string_view part = revision.substr(partStart, i - partStart);
    const bool allDigits = std::all_of(part.begin(), part.end(), isAsciiDigit);
    if (allDigits && part.size() > 2) return false;
    partStart = i + 1;
  }
  return true;
}

// [epoch ":"] upstream ["-" revision], judged as described in the header.
bool isPackageVersion(std::u16string_view version) {
  bool epoch = false;
  const std::size_t colon = version.find(u':');
  if (colon != std::u16string_view::npos) {
    const std::u16string_view digits = version.substr(0, colon);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) return false;
    version.remove_prefix(colon + 1);
    epoch = true;
  }
  const std::size_t dash = version.find(u'-');
  const std::u16string_view upstream = version.substr(0, dash);
  std::u16string_view revision;
  if (dash != std::u16string_view::npos) {
    revision = version.substr(dash + 1);
    if (revision.empty() || !isAsciiAlphanumeric(revision.front()) ||
        revision.find_first_of(u":-") != std::u16string_view::npos) {
      return false;
    }
  }
  if (upstream.empty() || !isAsciiDigit(upstream.front()) || upstream.find(u':') != std::u16string_view::npos) {
    return false;
  }
  bool dotted = false;
  for (std::size_t i = 1; i + 1 < upstream.size(); ++i) {
    if ((upstream[i] == u'.' || upstream[i] == u'~') && isAsciiDigit(upstream[i - 1]) &&
        isAsciiAlphanumeric(upstream[i + 1])) {
      dotted = true;
    }
  }
  if (!dotted) return false;
  const bool tilde = version.find(u'~') != std::u16string_view::npos;
  const bool leadingSingleDigit = upstream.size() > 1 && !isAsciiDigit(upstream[1]);
  const bool shortRevision = !revision.empty() && hasShortNumberParts(revision);
  return epoch || tilde || leadingSingleDigit || shortRevision;
}

// The "(" that opens a version beginning at `versionStart`, directly or
// followed by a relation ("<<", "<=", "=", ">=", ">>") and spaces, as in a
// package's dependencies: its index, or -1.
std::int64_t openingBracketBefore(std::u16string_view text, std::int64_t versionStart) {
  std::int64_t i = versionStart;
  if (i > 0 && text[i - 1] == u'(') return i - 1;
  while (i > 0 && text[i - 1] == u' ') --i;
  if (i == versionStart) return -1;
  const std::int64_t relationEnd = i;
  while (i > 0 && relationEnd - i < 2 && (text[i - 1] == u'<' || text[i - 1] == u'=' || text[i - 1] == u'>')) --i;
  const std::u16string_view relation =
      text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(relationEnd - i));
  const bool known =
      relation == u"<<" || relation == u"<=" || relation == u"=" || relation == u">=" || relation == u">>";
  return known && i > 0 && text[i - 1] == u'(' ? i - 1 : -1;
}

// The candidate lies inside "(" and ")" that enclose a package version of at
// most kLongestVersion characters (which also bounds the reading around it).
bool isBracketedVersion(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t first = text[start] == u'(' ? start + 1 : start;
  if (end - first > kLongestVersion) return false;
  for (std::int64_t i = first; i < end; ++i) {
    if (!isVersionCharacter(text[i])) return false;
  }
  std::int64_t versionStart = first;
  const std::int64_t leftmost = std::max<std::int64_t>(0, end - kLongestVersion);
  while (versionStart > leftmost && isVersionCharacter(text[versionStart - 1])) --versionStart;
  const std::int64_t open = openingBracketBefore(text, versionStart);
  if (open < 0) return false;
  std::int64_t close = end;
  const std::int64_t rightmost = std::min(size, versionStart + kLongestVersion + 1);
  while (close < rightmost && isVersionCharacter(text[close])) ++close;
  if (close == rightmost || text[close] != u')') return false;
  return isPackageVersion(
      text.substr(static_cast<std::size_t>(versionStart), static_cast<std::size_t>(close - versionStart)));
}

// The postal codes of the US states, the District of Columbia, the territories
// and the armed forces, in order.
constexpr std::u16string_view kStateCodes[] = {
    u"AA", u"AE", u"AK", u"AL", u"AP", u"AR", u"AS", u"AZ", u"CA", u"CO", u"CT", u"DC", u"DE", u"FL", u"FM", u"GA",
    u"GU", u"HI", u"IA", u"ID", u"IL", u"IN", u"KS", u"KY", u"LA", u"MA", u"MD", u"ME", u"MH", u"MI", u"MN", u"MO",
    u"MP", u"MS", u"MT", u"NC", u"ND", u"NE", u"NH", u"NJ", u"NM", u"NV", u"NY", u"OH", u"OK", u"OR", u"PA", u"PR",
    u"PW", u"RI", u"SC", u"SD", u"TN", u"TX", u"UM", u"UT", u"VA", u"VI", u"VT", u"WA", u"WI", u"WV", u"WY"};

bool isLetterBefore(std::u16string_view text, std::int64_t at) {
  if (at <= 0) return false;
  int32_t i = static_cast<int32_t>(at);
  UChar32 c;
  U16_PREV(text.data(), 0, i, c);
  return u_isalpha(c);
}

// "DDDDD-DDDD" after "City, ST " or "City ST ".
bool isZipCodeAfterState(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (end - start != 10 || digitsAt(text, start, 5) < 0 || text[start + 5] != u'-' ||
      digitsAt(text, start + 6, 4) < 0) {
    return false;
  }
  std::int64_t i = start;
  if (i == 0 || text[i - 1] != u' ') return false;
  while (i > 0 && text[i - 1] == u' ') --i;
  if (i < 3 || text[i - 3] != u' ') return false;
  const std::u16string_view state = text.substr(static_cast<std::size_t>(i - 2), 2);
  if (!std::binary_search(std::begin(kStateCodes), std::end(kStateCodes), state)) return false;
  i -= 3;
  while (i > 0 && text[i - 1] == u' ') --i;
  if (i > 0 && text[i - 1] == u',') --i;
  return isLetterBefore(text, i);
}

// "DDDDD-DDDD" followed by an optional ",", spaces and "USA".
bool isZipCodeBeforeCountry(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (end - start != 10 || digitsAt(text, start, 5) < 0 || text[start + 5] != u'-' ||
      digitsAt(text, start + 6, 4) < 0) {
    return false;
  }
  std::int64_t i = end;
  const auto size = static_cast<std::int64_t>(text.size());
  if (i < size && text[i] == u',') ++i;
  const std::int64_t spaces = i;
  while (i < size && text[i] == u' ') ++i;
  return i > spaces && text.substr(static_cast<std::size_t>(i), 3) == u"USA";
}

}  // namespace

bool isPhoneLookAlike(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (start >= end) return false;
  return startsAtClockSeconds(text, text[start] == u'(' ? start + 1 : start) ||
         isBracketedVersion(text, start, end) || isZipCodeAfterState(text, start, end) ||
         isZipCodeBeforeCountry(text, start, end) || isNumberLookAlike(text, start, end);
}

}  // namespace velquin
