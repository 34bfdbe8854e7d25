// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/VATNumberDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// Digits 8 to 10 form the office code: 100 and 999 pass, while 101 and 890 fail, so 00000001008
// has office 100. An IT prefix joins the match only with at most one space before the digits; with
// two spaces the range starts at the digits, 4..15. Arabic-Indic digits pass except in the office
// code, and each is one UTF-16 unit, so the range stays 0..11.
TEST(VATNumberDetector, Cases) {
  const Case cases[] = {
      {"plain", "P.IVA 01234560017", {"vatNumber 6 17 01234560017"}},
      {"IT prefix", "IT01234560017", {"vatNumber 0 13 IT01234560017"}},
      {"IT and one space", "IT 01234560017", {"vatNumber 0 14 IT 01234560017"}},
      {"lower-case prefix", "it01234560017", {"vatNumber 0 13 it01234560017"}},
      {"IT and two spaces", "IT  01234560017", {"vatNumber 4 15 01234560017"}},
      {"office 1..100", "00000001008 11111111206 12345678887", {"vatNumber 0 11 00000001008",
       "vatNumber 12 23 11111111206", "vatNumber 24 35 12345678887"}},
      {"office 999", "12345679992", {"vatNumber 0 11 12345679992"}},
      {"office 101", "07654321012", {}},
      {"office 890", "12345678903", {}},
      {"eleven zeros", "00000000000", {}},
      {"wrong check digit", "01234560018", {}},
      {"a twelfth digit", "012345600170", {}},
      {"a letter after", "01234560017A", {"vatNumber 0 11 01234560017"}},
      {"a letter before", "A01234560017", {}},
      {"ten digits", "0123456001", {}},
      {"Arabic-Indic digits in the office code", "0123456\xD9\xA0\xD9\xA0\xD9\xA1" "7", {}},
      {"Arabic-Indic digits elsewhere", "\xD9\xA0\xD9\xA1" "234560017", {"vatNumber 0 11 \xD9\xA0\xD9\xA1" "234560017"}},
  };
  // Screened and plain scanning must both give exactly the listed detections.
  testing::expectCasesInBothModes<VATNumberDetector>(cases);
}

}  // namespace
}  // namespace velquin
