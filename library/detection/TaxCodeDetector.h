// SPDX-License-Identifier: GPL-3.0-or-later
// Finds Italian tax codes (category `taxCode`): six letters, two digits, a month
// letter, two digits, a letter, three digits and the check letter, standing alone,
// in any case. Homonym letters (L M N P Q R S T U V) may stand for digits.
//
// A match is reported when its check letter is right and its day field reads 1 to
// 31 or 41 to 71. Only ASCII letters and digits are judged: the case-insensitive
// pattern also admits "ſ" (U+017F) and the Kelvin sign, and such matches are not
// reported.
#pragma once

#include <unicode/regex.h>

#include <optional>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class TaxCodeDetector {
 public:
  explicit TaxCodeDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  // The detection for one match [start, end) of the pattern, or nothing.
  static std::optional<Detection> isValid(std::u16string_view text, std::int64_t start,
                                          std::int64_t end);

  static const icu::RegexPattern& pattern();
  // The digit a homonym letter stands for (L = 0 ... V = 9).
  static std::optional<int> omocodeDigit(char16_t letter);

 private:
  ScanMode mode_;
};

}  // namespace velquin
