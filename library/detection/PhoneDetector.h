// SPDX-License-Identifier: GPL-3.0-or-later
// Finds phone numbers (category `phone`) among the candidates of libphonenumber's
// matcher (region "IT", leniency VALID), and then among those of the matcher read
// with other regions beside a phone word or under a phone column's header
// (OtherRegionPhones.h), where they overlap no number already found; the
// detections are in text order.
//
// A candidate is reported when it has 6 to 15 characters that are numbers and
// its first digit is an ASCII "0" or "3", or its text begins with "+" or "(";
// a candidate that is wholly a date (day 1-31, month 1-12, such as "01.02.2024")
// is not, nor one that the text around it shows to be the seconds and UTC offset
// of a time, a package version in brackets or a US ZIP+4 code (see
// PhoneLookAlike), unless it is written in international form ("+" or "00" and
// a country code) and valid: that is a phone whatever stands around it. The
// matcher runs line by line (candidates never cross a line break or
// a NUL, and the matcher stops reading at a NUL); its UTF-8 offsets are mapped
// back to UTF-16. In `screened` mode lines over 4,000 characters are cut where
// no candidate can cross (after ", " or a tab before a digit, "+" or "(", with no
// extension label before), and a piece still 16,000 characters long is cut at a
// space, which keeps the cost linear in the text; then only the runs of number
// characters and separators that could hold an accepted number are given to the
// matcher, each with the few characters around it that the matcher looks at,
// except the windows of plain digit groups that DigitGroupWindow decides
// exactly from the numbers' validity alone; a stretch searched once in a text
// is not searched again when it recurs (letterheads, page footers).
//
// detect() asks `stop` (StopCheck.h) as it goes, counting each line and each search
// of the matcher as a step, and throws WorkStopped on a true answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/OtherRegionPhones.h"
#include "library/detection/ScanMode.h"
#include "library/detection/StopCheck.h"

namespace velquin {

class PhoneDetector {
 public:
  // `region` is the region of the user's locale ("" for none), read besides
  // Italy and the common regions (OtherRegionPhones.h).
  explicit PhoneDetector(ScanMode mode = ScanMode::screened, std::string_view region = userRegion())
      : mode_(mode), regions_(regionsBesideItaly(region)) {}

  std::vector<Detection> detect(std::u16string_view text, const StopCheck& stop = {}) const;

  // Whether the candidate text passes the digit-count and leading-character test.
  static bool accepts(std::u16string_view candidate);
  // Whether the candidate text is wholly a day.month.year date.
  static bool isDate(std::u16string_view candidate);

 private:
  ScanMode mode_;
  std::vector<std::string> regions_;
};

}  // namespace velquin
