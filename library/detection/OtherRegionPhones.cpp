// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/OtherRegionPhones.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "library/detection/ContextWords.h"
#include "library/detection/PhoneDetector.h"
#include "library/detection/PhoneMatcher.h"
#include "library/detection/PhoneNumberValidity.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

constexpr std::array<const char*, 10> kCommonRegions{"GB", "DE", "FR", "ES", "CH", "AT", "NL", "BE", "IE", "PT"};

constexpr int kFewestDigits = 6;
// Rows and headers longer than this are read as no table.
constexpr std::int64_t kLongestRow = 4096;

bool endsLine(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029 || unit == 0; }

bool isStretchUnit(char16_t unit) {
  return isAsciiDigit(unit) || unit == u' ' || unit == u'(' || unit == u')' || unit == u'-' || unit == u'.' ||
         unit == u'/';
}

// The most digits of an area code in brackets.
constexpr std::int64_t kLongestAreaCode = 5;

// Whether an area code in brackets, "(" one to five digits ")", begins at `at`.
bool isAreaCodeInBrackets(std::u16string_view text, std::int64_t at, std::int64_t end) {
  std::int64_t i = at + 1;
  while (i < end && i - at <= kLongestAreaCode && isAsciiDigit(text[i])) ++i;
  return i > at + 1 && i < end && text[i] == u')';
}

// Whether the run [start, end) holds a group of two or more digits beginning with
// "0" at its start or after a space, or an area code in brackets.
bool opensLikeANumber(std::u16string_view text, std::int64_t start, std::int64_t end) {
  for (std::int64_t i = start; i + 1 < end; ++i) {
    if (text[i] == u'(' && isAreaCodeInBrackets(text, i, end)) return true;
    if (text[i] == u'0' && isAsciiDigit(text[i + 1]) && (i == start || text[i - 1] == u' ')) return true;
  }
  return false;
}

// The index of the field of `line` that holds the unit at `upTo`, the line split
// at `delimiter` (one inside double quotes does not split); sets `fields` to the
// number of fields of the line.
int fieldIndex(std::u16string_view line, char16_t delimiter, std::size_t upTo, int& fields) {
  int index = 0;
  int atUpTo = -1;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i == upTo) atUpTo = index;
    if (line[i] == u'"') quoted = !quoted;
    else if (line[i] == delimiter && !quoted) ++index;
  }
  if (upTo >= line.size()) atUpTo = index;
  fields = index + 1;
  return atUpTo;
}

// Whether `field` holds a phone word other than "numero": its words are runs of
// letters, folded by ContextWords.
bool namesPhones(std::u16string_view field) {
  const auto size = static_cast<std::int64_t>(field.size());
  std::int64_t i = 0;
  while (i < size) {
    if (!u_isalpha(codePointAt(field, i))) {
      i += codePointLength(field, i);
      continue;
    }
    const std::int64_t start = i;
    while (i < size && u_isalpha(codePointAt(field, i))) i += codePointLength(field, i);
    const std::uint32_t roles =
        contextRoles(field.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    if ((roles & kPhoneWord) != 0 && (roles & kCodeNumberWord) == 0) return true;
  }
  return false;
}

// The columns that the first line of a text names with a phone word, for each
// delimiter.
class PhoneColumns {
 public:
  explicit PhoneColumns(std::u16string_view text) {
    const std::optional<std::u16string_view> header = lineWithin(text, 0, kLongestRow);
    if (!header) return;
    for (std::size_t d = 0; d < kDelimiters.size(); ++d) {
      int fields = 0;
      fieldIndex(*header, kDelimiters[d], header->size(), fields);
      if (fields < 2) continue;
      fields_[d] = fields;
      std::size_t fieldStart = 0;
      bool quoted = false;
      for (std::size_t i = 0, column = 0; i <= header->size(); ++i) {
        if (i < header->size() && (*header)[i] == u'"') quoted = !quoted;
        if (i < header->size() && ((*header)[i] != kDelimiters[d] || quoted)) continue;
        if (namesPhones(header->substr(fieldStart, i - fieldStart))) columns_[d].push_back(static_cast<int>(column));
        ++column;
        fieldStart = i + 1;
      }
    }
    headerEnd_ = static_cast<std::int64_t>(header->size());
  }

  // Whether [start, end) lies in a field of a phone column of a row under the header.
  bool holds(std::u16string_view text, std::int64_t start, std::int64_t end) const {
    if (start <= headerEnd_ || std::all_of(columns_.begin(), columns_.end(), [](const auto& c) { return c.empty(); })) {
      return false;
    }
    const std::optional<std::u16string_view> row = lineWithin(text, start, kLongestRow);
    if (!row) return false;
    const auto rowStart = static_cast<std::int64_t>(row->data() - text.data());
    for (std::size_t d = 0; d < kDelimiters.size(); ++d) {
      if (columns_[d].empty()) continue;
      int fields = 0;
      const int first = fieldIndex(*row, kDelimiters[d], static_cast<std::size_t>(start - rowStart), fields);
      int unused = 0;
      const int last = fieldIndex(*row, kDelimiters[d], static_cast<std::size_t>(end - 1 - rowStart), unused);
      if (fields != fields_[d] || first != last) continue;
      if (std::find(columns_[d].begin(), columns_[d].end(), first) != columns_[d].end()) return true;
    }
    return false;
  }

 private:
  static constexpr std::array<char16_t, 3> kDelimiters{u';', u'\t', u','};
  std::array<std::vector<int>, 3> columns_;
  std::array<int, 3> fields_{};
  // Nothing is a row when the text has no header that can be read.
  std::int64_t headerEnd_ = INT64_MAX;
};

// The matcher's candidates for each of `regions` in [from, to) of `text`.
void matchStretch(std::u16string_view text, std::int64_t from, std::int64_t to, const std::vector<std::string>& regions,
                  std::vector<Utf16Range>& candidates) {
  std::string utf8;
  std::vector<std::int32_t> unitAtByte;
  toUtf8(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), utf8, unitAtByte);
  for (const std::string& region : regions) {
    for (const ByteRange& match : runMatcher(utf8, region.c_str())) {
      candidates.push_back({from + unitAtByte[static_cast<std::size_t>(match.start)],
                            from + unitAtByte[static_cast<std::size_t>(match.end)]});
    }
  }
}

// The digits of [start, end) that lie outside every range of `found` (in text
// order, none inside another).
int digitsOutside(std::u16string_view text, std::int64_t start, std::int64_t end, const std::vector<Detection>& found) {
  auto next = std::lower_bound(found.begin(), found.end(), start, [](const Detection& d, std::int64_t at) {
    return d.utf16Range.upperBound <= at;
  });
  int digits = 0;
  for (std::int64_t i = start; i < end; ++i) {
    while (next != found.end() && next->utf16Range.upperBound <= i) ++next;
    const bool inside = next != found.end() && next->utf16Range.lowerBound <= i;
    if (!inside && isAsciiDigit(text[i])) ++digits;
  }
  return digits;
}

}  // namespace

std::vector<Utf16Range> otherRegionCandidates(std::u16string_view text, const std::vector<Detection>& found,
                                              const std::vector<std::string>& regions, StopCounter& steps) {
  std::vector<Utf16Range> candidates;
  if (regions.empty()) return candidates;
  std::optional<PhoneColumns> columns;
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < size) {
    // Every run that may hold a number holds a "0" or a "(". The run around the
    // next one opens at the first digit or "(" of the stretch units before it.
    const std::int64_t found0 = nextOfEither(text, i, u'0', u'(');
    if (found0 == size) break;
    std::int64_t opening = found0;
    while (opening > i && isStretchUnit(text[opening - 1])) --opening;
    while (!isAsciiDigit(text[opening]) && text[opening] != u'(') ++opening;
    i = opening;
    const std::int64_t start = i;
    int digits = 0;
    std::int64_t end = i;
    while (i < size && isStretchUnit(text[i])) {
      if (isAsciiDigit(text[i])) {
        ++digits;
        end = i + 1;
      } else if (text[i] == u')') {
        end = i + 1;
      }
      ++i;
    }
    if (digits < kFewestDigits || !opensLikeANumber(text, start, end) ||
        PhoneDetector::isDate(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)))) {
      continue;
    }
    if (!found.empty() && digitsOutside(text, start, end, found) < kFewestDigits) continue;
    if (!lineHoldsPhoneWord(text, start, end)) {
      if (!columns) columns.emplace(text);
      if (!columns->holds(text, start, end)) continue;
    }
    steps.step();
    std::int64_t from = start > 0 && !endsLine(text[start - 1]) ? start - 1 : start;
    if (from > 0 && U16_IS_TRAIL(text[from]) && U16_IS_LEAD(text[from - 1])) --from;
    std::int64_t to = end;
    while (to < size && to - end < 3 && !endsLine(text[to])) ++to;
    if (to < size && U16_IS_TRAIL(text[to]) && U16_IS_LEAD(text[to - 1])) ++to;
    matchStretch(text, from, to, regions, candidates);
  }
  return candidates;
}

const std::string& userRegion() {
  static const std::string region = [] {
    const icu::Locale& locale = icu::Locale::getDefault();
    const std::string country = locale.getCountry();
    if (country.empty() || std::strcmp(locale.getVariant(), "POSIX") == 0) return std::string();
    return phoneNumberUtil().GetCountryCodeForRegion(country) != 0 ? country : std::string();
  }();
  return region;
}

std::vector<std::string> regionsBesideItaly(std::string_view user) {
  std::vector<std::string> regions;
  const bool common = std::any_of(kCommonRegions.begin(), kCommonRegions.end(),
                                  [&](const char* region) { return user == region; });
  if (!user.empty() && user != "IT" && !common &&
      phoneNumberUtil().GetCountryCodeForRegion(std::string(user)) != 0) {
    regions.emplace_back(user);
  }
  regions.insert(regions.end(), kCommonRegions.begin(), kCommonRegions.end());
  return regions;
}

}  // namespace velquin
