// SPDX-License-Identifier: GPL-3.0-or-later
// Finds Italian VAT numbers (category `vatNumber`): eleven digits standing alone,
// optionally right after "IT" or "IT " (any case), which then belong to the range.
//
// Reported when the digits are not all zero, the provincial office code (digits
// 8 to 10, ASCII only) is 1 to 100, 120, 121, 888 or 999, and the check digit is
// right.
#pragma once

#include <unicode/regex.h>

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class VATNumberDetector {
 public:
  explicit VATNumberDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  static const icu::RegexPattern& pattern();

 private:
  ScanMode mode_;
};

}  // namespace velquin
