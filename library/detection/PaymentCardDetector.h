// SPDX-License-Identifier: GPL-3.0-or-later
// Finds payment-card numbers (category `paymentCard`): 13 to 19 digits, each
// optionally followed by one space or hyphen, not run together with more digits.
//
// A candidate is reported, separators included, when brandAccepts() accepts its
// digits and they pass Luhn. A candidate with separators that fails is tried
// again on its sub-spans of whole digit groups holding at least 13 digits and laid
// out as a card is printed (isCardGroupLayout), the longest (in digits) first,
// then the leftmost: the first that passes is reported and the search continues
// after it. So a card followed by an expiry or CVV group, or preceded by a stray
// digit group, is still found. Cards inside a table of digit groups
// (dropCardsInNumberTables) or a longer token (dropCardsInLongerTokens) are dropped.
#pragma once

#include <unicode/regex.h>

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class PaymentCardDetector {
 public:
  explicit PaymentCardDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  // The brand prefix and length rule over a card's digits; prefixes compare
  // ASCII digits only.
  static bool brandAccepts(std::u16string_view digits);

  static const icu::RegexPattern& pattern();

 private:
  ScanMode mode_;
};

}  // namespace velquin
