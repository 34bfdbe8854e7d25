// SPDX-License-Identifier: GPL-3.0-or-later
// Finds device identifiers (category `deviceID`): serial numbers, IMEI, MEID,
// ICCID, EID, UDID and hardware UUIDs after a label in English, Italian, German,
// French, Spanish or Portuguese, and MAC addresses by their shape alone.
//
// Only the labelled value is reported (the label stays readable). A label stands
// as a word: no ASCII letter, digit or "_" touches its end, so "serialization3.cpp"
// and "serializer.write" hold none. A value followed by ":" and a space (or the
// end) is the next label of a log line ("usb: serial: cp210x: ..."), not a value.
// A value is reported when it holds at least six letters or numbers and at least
// one number.
// The labelled values come first in the list, then the MAC addresses.
#pragma once

#include <unicode/regex.h>

#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class DeviceIdentifierDetector {
 public:
  explicit DeviceIdentifierDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  // The twenty label fragments, in pattern order.
  static const std::vector<std::u16string>& keywords();
  static const icu::RegexPattern& keywordPattern();
  static const icu::RegexPattern& macPattern();

 private:
  ScanMode mode_;
};

}  // namespace velquin
