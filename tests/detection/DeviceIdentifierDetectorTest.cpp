// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/DeviceIdentifierDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// Expected strings give category, UTF-16 start, end and value; a two-byte UTF-8 character counts
// as one unit, so in "N° serie: " the value starts at 10.
TEST(DeviceIdentifierDetector, LabelledValues) {
  // The value may sit on the next, indented line but not after a blank line or a CRLF;
  // letters-only values, values under six letters and digits, and labels ending a longer word like
  // "Reid" give nothing, while label case does not matter.
  const Case cases[] = {
      {"serial number and colon", "Serial Number: C02XK1ABJGH5", {"deviceID 15 27 C02XK1ABJGH5"}},
      {"serial no.", "serial no. ABC-12345", {"deviceID 11 20 ABC-12345"}},
      {"S/N", "S/N: F4GX12345Z", {"deviceID 5 15 F4GX12345Z"}},
      {"s / n spaced", "s / n = F4GX12345Z", {"deviceID 8 18 F4GX12345Z"}},
      {"SN:", "SN: 12AB34CD", {"deviceID 4 12 12AB34CD"}},
      {"numero di serie", "Numero di serie: XYZ123456", {"deviceID 17 26 XYZ123456"}},
      {"N. di serie", "N. di serie 88812345AB", {"deviceID 12 22 88812345AB"}},
      {"N\xC2\xB0 serie", "N\xC2\xB0 serie: AB1234567", {"deviceID 10 19 AB1234567"}},
      {"matricola", "MATRICOLA 7731-AX-29", {"deviceID 10 20 7731-AX-29"}},
      {"Seriennummer", "Seriennummer: 4711-0815-AB", {"deviceID 14 26 4711-0815-AB"}},
      {"Serien-Nr.", "Serien-Nr. 99887766", {"deviceID 11 19 99887766"}},
      {"num\xC3\xA9ro de s\xC3\xA9rie", "Num\xC3\xA9ro de s\xC3\xA9rie : 5CG1234XYZ",
       {"deviceID 18 28 5CG1234XYZ"}},
      {"N\xC2\xBA de serie", "N\xC2\xBA de serie: 12345ABC", {"deviceID 13 21 12345ABC"}},
      {"n\xC3\xBAmero de s\xC3\xA9rie", "N\xC3\xBAmero de s\xC3\xA9rie: PT-99812", {"deviceID 17 25 PT-99812"}},
      {"IMEI with digit groups", "IMEI: 35 209900 176148 1", {"deviceID 6 24 35 209900 176148 1"}},
      {"IMEI 2 and a colon", "IMEI 2: 356938035643809", {"deviceID 8 23 356938035643809"}},
      {"IMEI2 and a colon", "IMEI2: 356938035643809", {"deviceID 7 22 356938035643809"}},
      {"IMEI 2 without a separator reads 2 as the value",
       "IMEI 2 356938035643809", {"deviceID 5 22 2 356938035643809"}},
      {"MEID", "MEID A1000049A2B3C4", {"deviceID 5 19 A1000049A2B3C4"}},
      {"ICCID", "ICCID: 8939104520000012345", {"deviceID 7 26 8939104520000012345"}},
      {"EID", "EID 89049032004008882600012345678901", {"deviceID 4 36 89049032004008882600012345678901"}},
      {"provisioning UDID", "Provisioning UDID: 00008030-001A2B3C4D5E6F70",
       {"deviceID 19 44 00008030-001A2B3C4D5E6F70"}},
      {"hardware UUID", "Hardware UUID: 12345678-ABCD-4EF0-9ABC-123456789ABC",
       {"deviceID 15 51 12345678-ABCD-4EF0-9ABC-123456789ABC"}},
      {"UUID dell'hardware", "UUID dell\xE2\x80\x99hardware: 12345678-ABCD-4EF0-9ABC-123456789ABC",
       {"deviceID 20 56 12345678-ABCD-4EF0-9ABC-123456789ABC"}},
      {"value on the next line, indented", "Serial Number:\n   C02XK1ABJGH5", {"deviceID 18 30 C02XK1ABJGH5"}},
      {"blank line between", "Serial Number:\n\nC02XK1ABJGH5", {}},
      {"carriage return before the line feed", "Serial Number:\r\nC02XK1ABJGH5", {}},
      {"letters-only value", "Seriale: Apple", {}},
      {"letters-only value after a real label", "Serial number: ABCDEFGH", {}},
      {"fewer than six letters and digits", "S/N: AB12", {}},
      {"label ending a longer word", "Reid 89049032004008882600012345678901", {}},
      {"mixed case label", "sErIaL nUmBeR: C02XK1ABJGH5", {"deviceID 15 27 C02XK1ABJGH5"}},
      {"digits and letters make one value", "IMEI: 356938035643809X", {"deviceID 6 22 356938035643809X"}},
  };
  // Every case is checked in both scan modes, so the two modes must agree.
  testing::expectCasesInBothModes<DeviceIdentifierDetector>(cases);
}

TEST(DeviceIdentifierDetector, SimSlotsOfAnImei) {
  // Slot words between IMEI and its value are skipped in many orders; "IMEI (sim slot 1)" is 17
  // units plus a line feed, so the 15 digits take 18..33, while a word or a short number after the
  // slot words, or SIM words with no IMEI, give nothing.
  const Case cases[] = {
      {"English settings screen, value on the next line", "IMEI (sim slot 1)\n356938035643809",
       {"deviceID 18 33 356938035643809"}},
      {"second slot and a colon", "IMEI (sim slot 2): 356938035643817", {"deviceID 19 34 356938035643817"}},
      {"Italian settings screen", "IMEI (slot SIM 2) 356938035643817", {"deviceID 18 33 356938035643817"}},
      {"SIM and number, colon", "IMEI SIM 1: 356938035643809", {"deviceID 12 27 356938035643809"}},
      {"SIM and number, no separator", "IMEI sim 1 356938035643809", {"deviceID 11 26 356938035643809"}},
      {"number run into SIM", "IMEI SIM2 356938035643817", {"deviceID 10 25 356938035643817"}},
      {"number before the slot", "IMEI 1 (SIM 1): 356938035643809", {"deviceID 16 31 356938035643809"}},
      {"number then the word", "IMEI (1 SIM) 356938035643809", {"deviceID 13 28 356938035643809"}},
      {"slot before the keyword", "SIM 2 IMEI: 356938035643817", {"deviceID 12 27 356938035643817"}},
      {"IMEI/MEID", "IMEI/MEID: 35693803564380", {"deviceID 11 25 35693803564380"}},
      {"IMEI/MEID with a slot", "IMEI/MEID (SIM 1) 35693803564380", {"deviceID 18 32 35693803564380"}},
      {"slot label before a word", "IMEI SIM 1: sconosciuto", {}},
      {"slot label before a short number", "IMEI (sim slot 1): 1234", {}},
      {"a lone slot number is still read as the value", "IMEI 2 356938035643809",
       {"deviceID 5 22 2 356938035643809"}},
      {"SIM words without IMEI", "SIM 1 attiva dal 2021, slot 2 vuoto", {}},
  };
  testing::expectCasesInBothModes<DeviceIdentifierDetector>(cases);
}

TEST(DeviceIdentifierDetector, ItalianAndAbbreviatedSerialLabels) {
  // A bracketed qualifier between label and separator is skipped, as in 24..36 after "(system): ";
  // "N/S" and "s.n." before a word, a short number or a comma, and a qualified label before a
  // word, give nothing.
  const Case cases[] = {
      {"Numero seriale", "Numero seriale: SN4471AB09", {"deviceID 16 26 SN4471AB09"}},
      {"Seriale", "Seriale: 5CG1234XYZ", {"deviceID 9 19 5CG1234XYZ"}},
      {"Codice seriale", "Codice seriale ABC123456", {"deviceID 15 24 ABC123456"}},
      {"S.N. and a colon", "S.N.: F4GX12345Z", {"deviceID 6 16 F4GX12345Z"}},
      {"N/S and a colon", "N/S: 4471-2290-AB", {"deviceID 5 17 4471-2290-AB"}},
      {"English qualifier in brackets", "Serial Number (system): C02XK1ABJGH5", {"deviceID 24 36 C02XK1ABJGH5"}},
      {"Italian qualifier in brackets", "Numero di serie (hardware): PF3K9ZQ1", {"deviceID 28 36 PF3K9ZQ1"}},
      {"two-word qualifier", "Numero di serie (scheda madre): PF3K9ZQ1", {"deviceID 32 40 PF3K9ZQ1"}},
      {"abbreviation in brackets", "Numero di serie (S/N): XYZ123456", {"deviceID 23 32 XYZ123456"}},
      {"N/S of a business letter", "N/S fattura n. 20240117 del 3 marzo", {}},
      {"s.n. of an address", "Via Roma s.n. 20121 Milano", {}},
      {"s.n. and a comma", "Località Prato s.n., 00100 Roma", {}},
      {"qualified label before a word", "Serial Number (system): Unknown", {}},
      {"serial label before a baud rate", "serial (default) 9600", {}},
  };
  testing::expectCasesInBothModes<DeviceIdentifierDetector>(cases);
}

TEST(DeviceIdentifierDetector, LabelWordsInsideLongerWordsAndLogLabels) {
  // Label words inside identifiers and paths are not labels, yet a label touching its digits is;
  // the two cp210x lines differ in that a colon right after the value rejects it, and a
  // sentence-ending period stays out of the value.
  const Case cases[] = {
      {"source path", "libs/serialization3.cpp", {}},
      {"method call", "serializer.writeUint64(value);", {}},
      {"label touching its digits", "Serial0123456789", {"deviceID 6 16 0123456789"}},
      {"identifier after the label", "imei_value2 = 3", {}},
      {"kernel log labels", "usb 1-1: USB: serial: cp210x: converter now attached", {}},
      {"kernel log label at the end of the line", "serial: cp2102n:", {}},
      {"udid inside a word", "udidx 00008030-001A2B3C4D5E6F70", {}},
      {"label then a word boundary", "Serial: cp210x rev 2", {"deviceID 8 14 cp210x"}},
      {"label with # then value", "serial#A1B2C3D4", {"deviceID 7 15 A1B2C3D4"}},
      {"run-together label words", "SerialNumber: C02XK1ABJGH5", {"deviceID 14 26 C02XK1ABJGH5"}},
      {"value ending a sentence", "IMEI: 356938035643809.", {"deviceID 6 21 356938035643809"}},
  };
  testing::expectCasesInBothModes<DeviceIdentifierDetector>(cases);
}

TEST(DeviceIdentifierDetector, MacAddresses) {
  // Six hex pairs with one separator kind are needed; mixed separators, a seventh pair, or a hex
  // digit or colon just before give nothing, and a final period is left out, so 4..21.
  const Case cases[] = {
      {"colons, upper case", "MAC 00:1A:2B:3C:4D:5E", {"deviceID 4 21 00:1A:2B:3C:4D:5E"}},
      {"hyphens, lower case", "mac 00-1a-2b-3c-4d-5e.", {"deviceID 4 21 00-1a-2b-3c-4d-5e"}},
      {"mixed separators", "00:1A-2B:3C:4D:5E", {}},
      {"a seventh pair", "00:1A:2B:3C:4D:5E:6F", {}},
      {"hex digit before", "A00:1A:2B:3C:4D:5E", {}},
      {"colon before", ":00:1A:2B:3C:4D:5E", {}},
  };
  testing::expectCasesInBothModes<DeviceIdentifierDetector>(cases);
}

TEST(DeviceIdentifierDetector, LabelledValuesComeBeforeMacAddresses) {
  // The S/N value at 27 comes before the MAC at 4, so results are grouped with labelled values
  // first rather than sorted by position.
  const auto found = DeviceIdentifierDetector().detect(u"MAC 00:1A:2B:3C:4D:5E S/N: F4GX12345Z");
  EXPECT_EQ(describe(found), (std::vector<std::string>{"deviceID 27 37 F4GX12345Z",
                                                       "deviceID 4 21 00:1A:2B:3C:4D:5E"}));
}

}  // namespace
}  // namespace velquin
