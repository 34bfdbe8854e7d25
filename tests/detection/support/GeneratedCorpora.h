// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded, generated texts for the detection tests and benchmarks.
//
// mixedCorpus() writes prose lines in Italian and English with dates, amounts and
// order numbers; about one line in twenty carries identifiers of the kinds the
// detectors look for (credentials assembled from pieces). The other generators
// build the hard shapes: long token runs, unterminated PEM headers, dense phone
// lists, one long comma-separated line of numbers. The same size and seed always
// give the same text.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velquin::corpora {

// Wraps one seeded 64-bit std::mt19937_64 engine. Every generator below draws all its random
// choices from that one engine.
class LineWriter {
 public:
  explicit LineWriter(std::uint64_t seed) : random_(seed) {}

  // Returns a uniform index in [0, count − 1], e.g. pick(3) gives 0, 1 or 2; count must be at
  // least one.
  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }
  // Both bounds are inclusive, so number(1, 28) can return 1 and 28.
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::u16string digits(int count) {
    std::u16string out;
    for (int k = 0; k < count; ++k) out.push_back(static_cast<char16_t>(u'0' + number(0, 9)));
    return out;
  }

  // Each unit is an independent uniform choice from alphabet, so repeats are allowed.
  std::u16string token(int length, std::u16string_view alphabet) {
    std::u16string out;
    for (int k = 0; k < length; ++k) out.push_back(alphabet[pick(alphabet.size())]);
    return out;
  }

  // The day stays within 1–28, so every month gives a real date, and the one separator is used
  // twice. One draw in four gives a two-digit year 00–99, the rest 2010–2030, e.g. 07/03/2019 or
  // 07-03-94.
  std::u16string date() {
    const char16_t separators[] = {u'.', u'/', u'-'};
    const char16_t separator = separators[pick(3)];
    std::u16string out = twoDigits(number(1, 28)) + separator + twoDigits(number(1, 12)) + separator;
    return out + (pick(4) == 0 ? twoDigits(number(0, 99)) : std::u16string(u"20") + twoDigits(number(10, 30)));
  }

  // Italian style: an optional dot-grouped thousands part, a comma before two cents, then a euro
  // sign or EUR, e.g. 12.045,07 EUR.
  std::u16string amount() {
    std::u16string out = toText(number(1, 999));
    if (pick(2) == 0) out += u"." + threeDigits(number(0, 999));
    return out + u"," + twoDigits(number(0, 99)) + (pick(2) == 0 ? u" \u20AC" : u" EUR");
  }

  // Four order-reference shapes, each with equal chance: n. year/serial, ordine with seven digits,
  // PO-ddddd-dd, or # with three to five digits.
  std::u16string orderNumber() {
    switch (pick(4)) {
      case 0: return u"n. " + toText(number(2018, 2026)) + u"/" + threeDigits(number(1, 999));
      case 1: return u"ordine " + toText(number(1000000, 9999999));
      case 2: return u"PO-" + toText(number(10000, 99999)) + u"-" + toText(number(10, 99));
      default: return u"#" + toText(number(100, 99999));
    }
  }

  // to_string yields only ASCII digits and a minus sign, so widening each byte to char16_t gives
  // the same text in UTF-16.
  static std::u16string toText(long long value) {
    const std::string ascii = std::to_string(value);
    return std::u16string(ascii.begin(), ascii.end());
  }

 private:
  // Pads to two digits: 7 becomes 07, while 42 stays 42.
  static std::u16string twoDigits(int value) { return (value < 10 ? u"0" : u"") + toText(value); }
  // Pads to three digits: 7 becomes 007 and 42 becomes 042.
  static std::u16string threeDigits(int value) {
    return (value < 100 ? (value < 10 ? u"00" : u"0") : u"") + toText(value);
  }

  // The one engine shared by every draw of this writer.
  std::mt19937_64 random_;
};

// 26 upper-case letters, 26 lower-case letters, 10 digits, an underscore and a hyphen make 64
// units. substr(0, 62) below keeps only the letters and digits.
inline const std::u16string kTokenAlphabet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

// Eight templates with equal chance; two of them draw nothing and are fixed text.
inline std::u16string proseLine(LineWriter& w) {
  switch (w.pick(8)) {
    case 0:
      return u"Il " + w.date() + u" abbiamo ricevuto il pagamento di " + w.amount() + u" per l'" +
             w.orderNumber() + u".";
    case 1:
      return u"Please find attached the invoice dated " + w.date() + u" for " + w.amount() +
             u", reference " + w.orderNumber() + u".";
    case 2:
      return u"La consegna prevista per il " + w.date() + u" è stata rinviata: il corriere passerà "
             u"tra le 9 e le 13, salvo imprevisti.";
    case 3:
      return u"Meeting notes: the team agreed to review the budget (" + w.amount() +
             u") again next week and to close " + w.orderNumber() + u" by " + w.date() + u".";
    case 4:
      return u"Totale imponibile " + w.amount() + u", IVA 22% " + w.amount() + u", totale documento " +
             w.amount() + u".";
    case 5:
      return u"We shipped " + LineWriter::toText(w.number(2, 400)) + u" units on " + w.date() +
             u"; the remaining " + LineWriter::toText(w.number(2, 90)) + u" follow within ten days.";
    case 6:
      return u"Grazie per la collaborazione, restiamo a disposizione per qualsiasi chiarimento.";
    default:
      return u"Version " + LineWriter::toText(w.number(1, 15)) + u"." + LineWriter::toText(w.number(0, 20)) +
             u" was released on " + w.date() + u" and fixes " + LineWriter::toText(w.number(2, 60)) +
             u" issues reported since " + w.orderNumber() + u".";
  }
}

// Ten identifier shapes with equal chance. IBANs and card numbers come from fixed lists; phones,
// serials, addresses and tokens come from random digits and alphabets.
inline std::u16string identifierLine(LineWriter& w) {
  static const std::vector<std::u16string> ibans{u"IT60X0542811101000000123456", u"DE89370400440532013000",
                                                 u"GB82WEST12345698765432", u"IT32X0306909606100000063501"};
  static const std::vector<std::u16string> cards{u"4111 1111 1111 1111", u"5555-5555-5555-4444",
                                                 u"378282246310005", u"4012888888881881"};
  switch (w.pick(10)) {
    case 0: return u"Bonifico su IBAN " + ibans[w.pick(ibans.size())] + u" entro il " + w.date() + u".";
    case 1: return u"IBAN: IT60 X054 2811 1010 0000 0123 456 - intestato a Studio Bianchi S.r.l.";
    case 2: return u"Codice fiscale RSSMRA85T10A562S, P.IVA IT01234560017, sede di Milano.";
    case 3: return u"Carta " + cards[w.pick(cards.size())] + u" scad. 12/27 CVV " + w.digits(3);
    case 4: return u"Contatti: mario.rossi" + LineWriter::toText(w.number(1, 99)) + u"@example.it, tel. +39 02 " +
                   w.digits(4) + u" " + w.digits(4) + u", cell. 333 " + w.digits(7);
    case 5: return u"Ufficio di Roma (06) " + w.digits(4) + u" " + w.digits(4) + u", fax 02 " + w.digits(8);
    case 6: return u"Serial Number: C02" + w.token(9, u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789") +
                   u", IMEI: 35 " + w.digits(6) + u" " + w.digits(6) + u" " + w.digits(1);
    case 7: return u"MAC 00:1A:2B:" + w.token(2, u"0123456789ABCDEF") + u":4D:5E, Hardware UUID: 12345678-ABCD-4EF0-9ABC-" +
                   w.token(12, u"0123456789ABCDEF");
    // The key prefix is joined from separate literals, so the whole prefix appears only in the
    // generated text.
    case 8: return u"export GITHUB_TOKEN=" + std::u16string(u"gh") + u"p_" + w.token(36, kTokenAlphabet.substr(0, 62)) +
                   u" session=" + w.token(32, kTokenAlphabet);
    default: return std::u16string(u"OPENAI_API_KEY=") + u"sk" + u"-" + w.token(40, kTokenAlphabet) +
                    u" aws " + u"AK" + u"IA" + w.token(16, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  }
}

// Prose with an identifier line about every twentieth line; at least `units` long.
inline std::u16string mixedCorpus(std::size_t units, std::uint64_t seed = 1) {
  LineWriter w(seed);
  std::u16string text;
  // The loop stops only after passing units, so the text overshoots by part of its last line; the
  // extra 256 reserved units are for that line.
  text.reserve(units + 256);
  while (text.size() < units) {
    // pick(20) returns 0 on about one draw in twenty, which picks an identifier line; every other
    // draw picks a prose line.
    text += w.pick(20) == 0 ? identifierLine(w) : proseLine(w);
    text += u'\n';
  }
  return text;
}

// Runs of token characters of `runLength`, separated by spaces, some opened by
// a key prefix; at least `units` long.
inline std::u16string tokenRunCorpus(std::size_t units, std::size_t runLength, std::uint64_t seed = 2) {
  LineWriter w(seed);
  std::u16string text;
  text.reserve(units + runLength + 16);
  // The empty prefix is one choice of five, so about a fifth of the runs are bare token
  // characters.
  const std::u16string prefixes[] = {u"", u"sk-", u"eyJ", u"ghp_", u"AIza"};
  while (text.size() < units) {
    text += prefixes[w.pick(5)];
    // Each run is exactly runLength units after its prefix, drawn from the full 64-unit alphabet,
    // and a space ends it.
    text += w.token(static_cast<int>(runLength), kTokenAlphabet);
    text += u' ';
  }
  return text;
}

// PEM private-key BEGIN lines with base64 lines but no END line; at least `units` long.
inline std::u16string unterminatedPemCorpus(std::size_t units, std::uint64_t seed = 3) {
  LineWriter w(seed);
  std::u16string text;
  text.reserve(units + 128);
  // Only the BEGIN line is written; no END line ever follows, however long the text grows.
  const std::u16string begin = std::u16string(u"-----BEG") + u"IN RSA PRIVATE KEY-----\n";
  while (text.size() < units) {
    text += begin;
    // Each body line holds 64 units of the base64 alphabet.
    text += w.token(64, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    text += u'\n';
  }
  return text;
}

// One phone number per line in the common Italian and international shapes.
inline std::u16string phoneListCorpus(std::size_t units, std::uint64_t seed = 4) {
  LineWriter w(seed);
  std::u16string text;
  text.reserve(units + 64);
  while (text.size() < units) {
    // Four shapes with equal chance: 333 plus seven digits, +39 02 with two groups of four, (06)
    // with two groups of four, or 0, an area digit 2–9 and seven digits.
    switch (w.pick(4)) {
      case 0: text += u"333 " + w.digits(7); break;
      case 1: text += u"+39 02 " + w.digits(4) + u" " + w.digits(4); break;
      case 2: text += u"(06) " + w.digits(4) + u" " + w.digits(4); break;
      default: text += u"0" + LineWriter::toText(w.number(2, 9)) + u" " + w.digits(7); break;
    }
    text += u'\n';
  }
  return text;
}

// One line of numbers separated by ", "; at least `units` long.
inline std::u16string commaSeparatedNumbers(std::size_t units, std::uint64_t seed = 5) {
  LineWriter w(seed);
  std::u16string text;
  text.reserve(units + 32);
  while (text.size() < units) {
    // The separator goes before every item except the first, so the line neither starts nor ends
    // with ", ".
    if (!text.empty()) text += u", ";
    switch (w.pick(3)) {
      case 0: text += u"333" + w.digits(7); break;
      case 1: text += u"+39 06 " + w.digits(8); break;
      // Bare runs of two to nine digits sit among phone-shaped items: 333 joined to seven digits,
      // or +39 06 with eight.
      default: text += w.digits(w.number(2, 9)); break;
    }
  }
  return text;
}

}  // namespace velquin::corpora
