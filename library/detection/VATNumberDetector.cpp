// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/VATNumberDetector.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "library/detection/Checksum.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// Digits in the number, counted in code points, since `\d` also matches digits of other scripts.
constexpr int kDigitCount = 11;
// "IT " before the digits.
constexpr std::int64_t kLongestPrefix = 3;

bool isAcceptedOfficeCode(int code) {
  return (code >= 1 && code <= 100) || code == 120 || code == 121 || code == 888 || code == 999;
}

// Walks the digits by code point. Positions 8 to 10 must be ASCII and form the office code. For
// example, "12345670011" has "001" there, giving office code 1. Any code point with a non-zero
// numeric value clears allZero.
bool judge(std::u16string_view digits) {
  int32_t index = 0;
  const auto length = static_cast<int32_t>(digits.size());
  std::u16string codePoints;
  bool allZero = true;
  int officeCode = 0;
  int position = 0;
  while (index < length) {
    UChar32 c;
    U16_NEXT(digits.data(), index, length, c);
    ++position;
    if (u_getNumericValue(c) != 0) allZero = false;
    if (position >= 8 && position <= 10) {
      if (c < '0' || c > '9') return false;
      officeCode = officeCode * 10 + (c - '0');
    }
  }
  if (allZero || !isAcceptedOfficeCode(officeCode)) return false;
  return Checksum::isValidVATNumber(digits);
}

}  // namespace

// `\d` matches decimal digits of any script, and the group captures only the eleven digits. The
// lookbehind and lookahead check only ASCII, so a twelve-digit ASCII run such as "123456789012"
// yields no match.
const icu::RegexPattern& VATNumberDetector::pattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled =
      compileRegex(uR"((?<![A-Za-z0-9])(?:IT ?)?(\d{11})(?![0-9]))", UREGEX_CASE_INSENSITIVE);
  return *compiled;
}

// `report` judges the captured digits alone but reports the whole match, including any "IT"
// prefix.
std::vector<Detection> VATNumberDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  RegexSearch search(pattern(), text);
  const auto size = static_cast<std::int64_t>(text.size());
  auto report = [&] {
    if (judge(text.substr(static_cast<std::size_t>(search.start(1)),
                          static_cast<std::size_t>(search.end(1) - search.start(1))))) {
      detections.push_back(detectionAt(DetectionCategory::vatNumber, text, search.start(), search.end()));
    }
  };
  // Plain mode searches the whole text and resumes at each match's end.
  if (mode_ == ScanMode::plain) {
    std::int64_t from = 0;
    while (from <= size && search.find(from)) {
      report();
      from = search.end();
    }
    return detections;
  }
  // Every match lies in a run of at least eleven decimal digits and the three
  // units before it.
  std::int64_t from = 0;
  // In other modes, runs of decimal digits are measured by code point and only runs long enough to
  // hold eleven digits are searched.
  std::int64_t i = 0;
  while (i < size && !search.failed()) {
    if (!isDecimalDigitAt(text, i)) {
      ++i;
      continue;
    }
    const std::int64_t runStart = i;
    int digits = 0;
    while (i < size && isDecimalDigitAt(text, i)) {
      i += codePointLength(text, i);
      ++digits;
    }
    // A shorter run cannot hold a match, so the scan moves on from the run's end.
    if (digits < kDigitCount) continue;
    // The search starts up to three units before the run so that a prefix is caught. It never
    // starts before the end of the previous match, so matches do not overlap.
    std::int64_t position = std::max(from, runStart - kLongestPrefix);
    // Repeated searches within the run, bounded by its end `i`, find every match it holds, each
    // starting where the last one ended.
    while (position <= i && search.find(position, i, position)) {
      report();
      position = from = search.end();
    }
  }
  return detections;
}

}  // namespace velquin
