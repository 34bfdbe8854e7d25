// SPDX-License-Identifier: GPL-3.0-or-later
// Finds device identifiers (category `deviceID`): serial numbers, IMEI, MEID,
// ICCID, EID, UDID and hardware UUIDs after a label in English, Italian, German,
// French, Spanish or Portuguese, and MAC addresses by their shape alone.
//
// A label may carry the slot of a SIM, its number before or after the words
// "SIM" and "slot", in or out of brackets ("IMEI 1:", "IMEI2:", "IMEI (slot SIM
// 1):", "IMEI (sim slot 2)", "IMEI SIM 1", "IMEI/MEID 1 (SIM 1)", "SIM 2 IMEI:"),
// and a qualifier or abbreviation in brackets of one or two words
// ("Numero di serie (S/N):", "Serial Number (system):", "Numero di serie
// (hardware):"). Italian and abbreviated serial labels include "Seriale",
// "Numero seriale", "Codice seriale", "S.N.:" and "N/S:" (the last two only with
// their colon: "N/S" alone is the "nostro" of a business letter).
//
// Only the labelled value is reported (the label stays readable). The value may
// touch its label ("S/N123456789") and be followed by anything but an ASCII
// letter or digit ("IMEI 490154203237518: bloccato"). A value is reported when
// it holds at least six letters or numbers and at least one number, and is not
// a word the label runs on into (a small letter touching the label:
// "serialization3.cpp") or the middle prefix of a log line (a value beginning
// with a small letter between the label's ":" and its own ": ": "serial:
// pl2303: fix ...") or a method called in code ("Serial1.begin(9600)").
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

  // The label fragments, in pattern order.
  static const std::vector<std::u16string>& keywords();
  static const icu::RegexPattern& keywordPattern();
  static const icu::RegexPattern& macPattern();

 private:
  ScanMode mode_;
};

}  // namespace velquin
