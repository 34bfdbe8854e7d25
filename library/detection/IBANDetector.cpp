// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/IBANDetector.h"

#include <unicode/utf16.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "library/detection/Checksum.h"
#include "library/detection/IBANFormats.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// Indexed by (first - 'A') * 26 + (second - 'A'); 0 means no such country.
const std::array<int, 26 * 26>& lengthTable() {
  // Built on the first call from the IBANFormats table and kept for the program's life; cells of
  // codes the table lacks stay 0 from the value-initialised array. Example: "DE" has 18 classes,
  // so cell (3 * 26 + 4) = 82 holds 22.
  static const std::array<int, 26 * 26> table = [] {
    std::array<int, 26 * 26> built{};
    IBANFormats::forEachCountry([&](std::u16string_view code, std::u16string_view classes) {
      // The country code and the two check digits come before the account number.
      built[(code[0] - u'A') * 26 + (code[1] - u'A')] = static_cast<int>(classes.size()) + 4;
    });
    return built;
  }();
  return table;
}

// Tests by general category, so letters, combining marks and numbers of any script count, not only
// the ASCII ones the pattern's classes know.
bool isAlphanumericAnyScript(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Exact necessary condition for a match at `start`: two ASCII letters, two
// decimal digits, and no ASCII letter or digit before.
bool mayStartAt(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  // The size test comes first so that indexing start + 1 stays in range; a letter before the start
  // would make this a match inside a longer word, which the pattern's look-behind also refuses.
  if (start + 4 > size || !isAsciiLetter(text[start]) || !isAsciiLetter(text[start + 1])) return false;
  if (start > 0 && isAsciiAlphanumeric(text[start - 1])) return false;
  std::int64_t i = start + 2;
  // Steps by code point because ICU's \d also matches decimal digits of other scripts, some of
  // them two units long.
  for (int k = 0; k < 2; ++k) {
    if (i >= size || !isDecimalDigitAt(text, i)) return false;
    i += codePointLength(text, i);
  }
  return true;
}

std::int64_t nextCandidate(std::u16string_view text, std::int64_t from) {
  const auto size = static_cast<std::int64_t>(text.size());
  // The bound i + 3 < size leaves room for the four units mayStartAt needs at least; the letter
  // test is a cheap pre-filter before the full check.
  for (std::int64_t i = from; i + 3 < size; ++i) {
    if (isAsciiLetter(text[i]) && mayStartAt(text, i)) return i;
  }
  return -1;
}

// The reported end of the candidate [start, end) with the given country code, or
// nothing when the candidate is not an IBAN.
std::optional<std::int64_t> judge(std::u16string_view text, std::int64_t start, std::int64_t end,
                                  std::u16string_view countryCode) {
  const std::optional<int> length = IBANDetector::countryLength(countryCode);
  if (!length) return std::nullopt;
  std::u16string collected;
  std::int64_t reportedEnd = start;
  // Stops as soon as the country's length is collected, so a longer regex match is trimmed;
  // reportedEnd moves only on a counted unit, so spaces after the last counted character are left
  // out.
  for (std::int64_t i = start; i < end && static_cast<int>(collected.size()) < *length; ++i) {
    const char16_t unit = text[i];
    if (unit == u' ') continue;
    // A digit outside the BMP is not ASCII: such a candidate cannot be judged.
    if (U16_IS_SURROGATE(unit)) return std::nullopt;
    collected.push_back(unit);
    reportedEnd = i + 1;
  }
  // A match shorter than the country's length, once spaces are removed, is no IBAN of that
  // country.
  if (static_cast<int>(collected.size()) < *length) return std::nullopt;
  if (reportedEnd < static_cast<std::int64_t>(text.size())) {
    const char16_t next = text[reportedEnd];
    if (!U16_IS_SURROGATE(next) && isAlphanumericAnyScript(next)) return std::nullopt;
  }
  // The checksum gets the collected units, spaces removed, country code first.
  if (!Checksum::isValidIBAN(collected)) return std::nullopt;
  return reportedEnd;
}

}  // namespace

const icu::RegexPattern& IBANDetector::pattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled =
      compileRegex(uR"((?<![A-Za-z0-9])([A-Za-z]{2})\d{2}(?: ?[A-Za-z0-9]){10,32})");
  return *compiled;
}

std::optional<int> IBANDetector::countryLength(std::u16string_view countryCode) {
  if (countryCode.size() != 2) return std::nullopt;
  const char16_t first = countryCode[0];
  const char16_t second = countryCode[1];
  // Only two capital ASCII letters pass, which keeps the index within 0 to 675.
  if (first < u'A' || first > u'Z' || second < u'A' || second > u'Z') return std::nullopt;
  const int length = lengthTable()[(first - u'A') * 26 + (second - u'A')];
  if (length == 0) return std::nullopt;
  return length;
}

std::size_t IBANDetector::countryCount() {
  std::size_t count = 0;
  // Walks the whole table on every call.
  IBANFormats::forEachCountry([&](std::u16string_view, std::u16string_view) { ++count; });
  return count;
}

std::vector<Detection> IBANDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  RegexSearch search(pattern(), text);
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = 0;
  while (from <= size && !search.failed()) {
    std::int64_t start;
    // Plain mode lets ICU search freely; otherwise nextCandidate screens positions cheaply and the
    // regex runs anchored at each screened start only.
    if (mode_ == ScanMode::plain) {
      if (!search.find(from)) break;
      start = search.start();
    } else {
      start = nextCandidate(text, from);
      if (start < 0) break;
      // An anchored miss moves on by one unit so the next screened position is tried.
      if (!search.matchAt(start, size)) {
        from = start + 1;
        continue;
      }
    }
    // The regex end can lie past reportedEnd, since judge trims the match to the country's length.
    const std::int64_t end = search.end();
    // Example: "de89 3704..." is judged with the code "DE".
    const std::u16string countryCode{asciiUpper(text[start]), asciiUpper(text[start + 1])};
    const std::optional<std::int64_t> reportedEnd = judge(text, start, end, countryCode);
    if (!reportedEnd) {
      // Retrying one unit later, not at the match end, lets a valid IBAN that starts inside a
      // rejected match still be found.
      from = start + 1;
      continue;
    }
    detections.push_back(detectionAt(DetectionCategory::iban, text, start, *reportedEnd));
    from = *reportedEnd;
  }
  return detections;
}

}  // namespace velquin
