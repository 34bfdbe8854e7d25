// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/TaxCodeDetector.h"

#include <cstdint>
#include <memory>
#include <string>

#include "library/detection/Checksum.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// Length in UTF-16 units of every accepted match; isValid and the pre-screen in mayStartAt both
// require exactly this many units.
constexpr std::int64_t kTaxCodeLength = 16;

// Characters the case-insensitive pattern can consume: ASCII letters and digits,
// plus U+017F and U+212A, which fold to "s" and "k".
bool isTaxCodeUnit(char16_t unit) {
  return isAsciiAlphanumeric(unit) || unit == 0x017F || unit == 0x212A;
}

// Exact necessary condition for a match at `start`: sixteen such characters,
// not preceded or followed by an ASCII letter or digit.
bool mayStartAt(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  // The whole window must fit. For example, start 5 in a text of 20 units needs units up to index
  // 20 and fails.
  if (start + kTaxCodeLength > size) return false;
  // Mirrors the pattern's lookbehind, so a code glued to a preceding ASCII letter or digit is
  // never tried.
  if (start > 0 && isAsciiAlphanumeric(text[start - 1])) return false;
  for (std::int64_t i = start; i < start + kTaxCodeLength; ++i) {
    if (!isTaxCodeUnit(text[i])) return false;
  }
  // Mirrors the lookahead. At the very end of the text there is no following unit to reject the
  // window.
  return start + kTaxCodeLength == size || !isAsciiAlphanumeric(text[start + kTaxCodeLength]);
}

// Reads one day digit, either an ASCII digit or a homonym letter. For example, 'Q' gives 4.
// Callers pass upper-cased units.
std::optional<int> dayDigit(char16_t unit) {
  if (isAsciiDigit(unit)) return unit - u'0';
  return TaxCodeDetector::omocodeDigit(unit);
}

}  // namespace

// Compiled on the first call and kept for the process through a function-local static. Later calls
// return the same pattern.
const icu::RegexPattern& TaxCodeDetector::pattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled = [] {
    std::u16string source;
    // The pieces are joined so that each "{2}" or "{3}" that starts a piece quantifies the homonym
    // class that ends the previous one. The total is 6+2+1+2+1+3+1 = 16 characters between the two
    // boundary assertions.
    for (const char16_t* piece :
         {uR"((?<![A-Za-z0-9])[A-Z]{6})", uR"([0-9LMNPQRSTUV])", uR"({2}[ABCDEHLMPRST])",
          uR"([0-9LMNPQRSTUV])", uR"({2}[A-Z])", uR"([0-9LMNPQRSTUV])", uR"({3}[A-Z](?![A-Za-z0-9]))"}) {
      source += piece;
    }
    // Case-insensitive matching lets lower-case codes match. Through case folding it also admits
    // the two non-ASCII units isTaxCodeUnit lists.
    return compileRegex(source, UREGEX_CASE_INSENSITIVE);
  }();
  return *compiled;
}

// The index in kLetters is the digit, so 'L' gives 0 and 'V' gives 9. Lower-case letters and any
// other unit give nothing.
std::optional<int> TaxCodeDetector::omocodeDigit(char16_t letter) {
  static constexpr std::u16string_view kLetters = u"LMNPQRSTUV";
  const std::size_t index = kLetters.find(letter);
  if (index == std::u16string_view::npos) return std::nullopt;
  return static_cast<int>(index);
}

std::optional<Detection> TaxCodeDetector::isValid(std::u16string_view text, std::int64_t start,
                                                  std::int64_t end) {
  // Rejects any range that is not exactly sixteen units, whoever the caller is.
  if (end - start != kTaxCodeLength) return std::nullopt;
  std::u16string code;
  // Only ASCII letters are upper-cased; any other unit is copied as it is.
  for (std::int64_t i = start; i < end; ++i) code.push_back(asciiUpper(text[i]));
  // The check letter is derived from the first fifteen units and must equal the sixteenth.
  const std::optional<char16_t> check = Checksum::taxCodeCheckCharacter(std::u16string_view(code).substr(0, 15));
  if (!check || *check != code[15]) return std::nullopt;
  // Units 9 and 10 follow the six letters, the two year characters and the month letter, so they
  // form the day field.
  const std::optional<int> tens = dayDigit(code[9]);
  const std::optional<int> units = dayDigit(code[10]);
  if (!tens || !units) return std::nullopt;
  const int day = *tens * 10 + *units;
  // Accepts 1 to 31 and the same span shifted by 40. For example, "R5" reads 5*10+5 = 55 and is
  // kept, while "V9" reads 99 and is rejected.
  if (!((day >= 1 && day <= 31) || (day >= 41 && day <= 71))) return std::nullopt;
  return detectionAt(DetectionCategory::taxCode, text, start, end);
}

// Plain mode lets the regex search on its own. Other modes visit only positions that pass
// mayStartAt and run an anchored match there. A failed anchored match moves on by one unit.
std::vector<Detection> TaxCodeDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  RegexSearch search(pattern(), text);
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = 0;
  // The loop also stops once the search reports a failure, so a failed search yields the
  // detections gathered so far.
  while (from <= size && !search.failed()) {
    if (mode_ == ScanMode::plain) {
      if (!search.find(from)) break;
    } else {
      while (from < size && !(isTaxCodeUnit(text[from]) && mayStartAt(text, from))) ++from;
      if (from >= size) break;
      if (!search.matchAt(from, size)) {
        ++from;
        continue;
      }
    }
    const std::int64_t start = search.start();
    const std::int64_t end = search.end();
    if (std::optional<Detection> detection = isValid(text, start, end)) {
      detections.push_back(std::move(*detection));
    }
    // The scan resumes after the match even when isValid rejected it, so matches never overlap.
    // Progress is assured because every match spans sixteen units.
    from = end;
  }
  return detections;
}

}  // namespace velquin
