// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded, generated CSV tables of measurements for the phone tests and benchmarks.
//
// coordinatesCsv() writes rows of an id and three signed decimals with six or
// seven decimal places (latitude, longitude, a fraction below one): no phone
// number anywhere. mixedCsv() writes rows of a person's name, one Italian phone
// number in a common written form, a decimal and a date, and keeps the phone
// numbers it wrote, in order. The same row count and seed always give the same
// table.
#pragma once

#include <string>
#include <vector>

#include "tests/detection/support/GeneratedCorpora.h"

namespace velquin::corpora {

inline std::u16string signedDecimal(LineWriter& w, int largest) {
  std::u16string out = w.pick(3) == 0 ? u"-" : u"";
  out += LineWriter::toText(w.number(0, largest)) + u"." + w.digits(w.number(6, 7));
  return out;
}

inline std::u16string coordinatesCsv(std::size_t rows, std::uint64_t seed = 6) {
  LineWriter w(seed);
  std::u16string text = u"id,latitude,longitude,share\n";
  for (std::size_t row = 0; row < rows; ++row) {
    text += LineWriter::toText(static_cast<long long>(row + 1)) + u"," + signedDecimal(w, 89) + u"," +
            signedDecimal(w, 179) + u",0." + w.digits(6) + u"\n";
  }
  return text;
}

struct MixedCsv {
  std::u16string text;
  std::vector<std::u16string> phones;
};

inline std::u16string phoneInWrittenForm(LineWriter& w) {
  static const std::u16string kMobilePrefixes[] = {u"320", u"328", u"329", u"333", u"335", u"338", u"339",
                                                   u"340", u"345", u"347", u"348", u"349", u"366", u"380",
                                                   u"388", u"389", u"392", u"393"};
  const std::u16string mobile = kMobilePrefixes[w.pick(std::size(kMobilePrefixes))];
  switch (w.pick(8)) {
    case 0: return u"+39 " + mobile + u" " + w.digits(7);
    case 1: return u"0039 02 " + w.digits(8);
    case 2: return mobile + u" " + w.digits(3) + u" " + w.digits(4);
    case 3: return u"06-" + w.digits(8);
    case 4: return u"(06) " + w.digits(4) + u" " + w.digits(4);
    case 5: return mobile + u"." + w.digits(3) + u"." + w.digits(4);
    case 6: return u"+39 02.1234." + w.digits(4);
    default: {
      static const std::u16string kAreaCodes[] = {u"011", u"051", u"055", u"081", u"091"};
      return kAreaCodes[w.pick(std::size(kAreaCodes))] + u" " + w.digits(7);
    }
  }
}

inline MixedCsv mixedCsv(std::size_t rows, std::uint64_t seed = 7) {
  static const std::u16string kNames[] = {u"Mario Rossi",  u"Giulia Bianchi", u"Luca Ferrari",
                                          u"Anna Romano",  u"Paolo Colombo",  u"Sara Ricci"};
  LineWriter w(seed);
  MixedCsv table;
  table.text = u"name,phone,reading,date\n";
  for (std::size_t row = 0; row < rows; ++row) {
    std::u16string phone = phoneInWrittenForm(w);
    table.text += kNames[w.pick(std::size(kNames))] + u"," + phone + u"," + signedDecimal(w, 99) + u"," +
                  w.date() + u"\n";
    table.phones.push_back(std::move(phone));
  }
  return table;
}

}  // namespace velquin::corpora
