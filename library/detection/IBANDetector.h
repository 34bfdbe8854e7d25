// SPDX-License-Identifier: GPL-3.0-or-later
// Finds IBANs (category `iban`): two letters, two check digits and 10 to 32
// letters or digits with at most single spaces between them.
//
// A candidate is trimmed to its country's length (77 countries; others are never
// reported), must not run on into a further letter, mark or digit, and must pass
// the MOD 97-10 check; only ASCII letters and digits are judged. The reported
// range runs from the country code to the last character counted, inner spaces
// included. After a reported IBAN the search resumes at its reported end, after
// a rejected candidate one unit after the candidate's start, so an IBAN right
// after another one, or inside a longer rejected candidate, is still found.
#pragma once

#include <unicode/regex.h>

#include <optional>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class IBANDetector {
 public:
  explicit IBANDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  static const icu::RegexPattern& pattern();
  // Full IBAN length of an upper-case two-letter country code.
  static std::optional<int> countryLength(std::u16string_view countryCode);
  static std::size_t countryCount();

 private:
  ScanMode mode_;
};

}  // namespace velquin
