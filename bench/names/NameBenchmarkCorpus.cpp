// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameBenchmarkCorpus.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace velquin::bench {
namespace {

// Each pool is sampled by `random() % size`. Names include multi-word, apostrophised and accented
// forms, so a name can span spaces and non-ASCII units.
constexpr std::array<std::u16string_view, 16> kGivenNames = {
    u"Mario", u"Giulia", u"Luca", u"Francesca", u"Alessandro", u"Chiara", u"Giovanni", u"Sara",
    u"John", u"Emily", u"Michael", u"Sarah", u"Anna Maria", u"Niccolò", u"Laura", u"Thomas"};
constexpr std::array<std::u16string_view, 16> kSurnames = {
    u"Rossi", u"Bianchi", u"Esposito", u"De Luca", u"Ferrari", u"Romano", u"Colombo", u"Ricci",
    u"Smith", u"Johnson", u"Brown", u"van der Berg", u"Müller", u"D'Angelo", u"Zanzottera", u"Greco"};
// Every title carries its own trailing space. The empty last entry yields a signature with no
// title, so about one signature in eight is untitled.
constexpr std::array<std::u16string_view, 8> kTitles = {u"Sig. ", u"Dott.ssa ", u"avv. ", u"Mr ",
                                                        u"Ing. ", u"Dr. ", u"Prof. ", u""};
constexpr std::array<std::u16string_view, 12> kProse = {
    u"Il pagamento della fattura è stato registrato e verrà contabilizzato entro fine mese.",
    u"La consegna del materiale al cantiere di Via Roma è prevista per la prossima settimana.",
    u"Secondo quanto concordato, il verbale sarà inviato a tutti i partecipanti della riunione.",
    u"Please find attached the revised schedule for the Milano and Boston offices.",
    u"The quarterly report shows a steady increase in orders from the northern region.",
    u"Il contratto di locazione si intende rinnovato salvo disdetta da inviare con raccomandata.",
    u"We will review the budget with Acme Corp and Globex Ltd before the end of the quarter.",
    u"Città, quantità e modalità di spedizione sono indicate nell'allegato tecnico.",
    u"Maggiore attenzione alle scadenze: Primo e Secondo lotto chiusi a Napoli e Torino.",
    u"The meeting in Park Avenue was moved; Victoria Station is the nearest stop.",
    u"Progetto Fenice: avanzamento lavori al 65%, collaudo previsto in primavera.",
    u"Straße, Piazza Garibaldi e Corso Vittorio Emanuele sono chiusi per lavori.",
};
// Used only on lines where `line % 20 == 7`, so these lines are 7, 27, 47 and so on.
constexpr std::array<std::u16string_view, 6> kIdentifierLines = {
    u"IBAN IT60 X054 2811 1010 0000 0123 456, codice fiscale RSSMRA85T10A562S",
    u"Contatti: mario.rossi@example.it, tel. +39 02 1234 5678",
    u"Order no. 2024-00017, amount EUR 1.250,00, due 31/01/2025",
    u"P.IVA IT01234560017, cell. 333 1234567",
    u"Card 4111 1111 1111 1111 exp 12/26",
    u"Serial number: C02XK1ABJGH5, MAC 00:1A:2B:3C:4D:5E",
};
// These six also head the list from customTerms(). That is why a few custom terms really occur in
// the corpus.
constexpr std::array<std::u16string_view, 6> kTermsInText = {
    u"Acme", u"Progetto Fenice", u"Città Alta", u"Rossi-Bianchi", u"Cliente Alfa", u"Globex"};

}  // namespace

std::u16string nameDenseCorpus(std::size_t minimumBytes) {
  // The fixed seed and std::mt19937's standard-defined sequence make every run produce identical
  // text.
  std::mt19937 random(20240115);
  std::u16string text;
  std::size_t bytes = 0;
  std::size_t line = 0;
  // The loop stops only after the UTF-8 count reaches the minimum. The result may overshoot by up
  // to one row, and a minimum of 0 gives an empty text.
  while (bytes < minimumBytes) {
    std::u16string row;
    if (line % 20 == 7) {
      row = kIdentifierLines[random() % kIdentifierLines.size()];
    } else {
      row = kProse[random() % kProse.size()];
      if (line % 3 == 0) {
        row += u" Firmato: ";
        row += kTitles[random() % kTitles.size()];
        row += kGivenNames[random() % kGivenNames.size()];
        row += u" ";
        row += kSurnames[random() % kSurnames.size()];
        row += u".";
      }
      if (line % 11 == 0) {
        row += u" Rif. ";
        row += kTermsInText[random() % kTermsInText.size()];
        // The date is one digit 0–9, then "/0", a digit 1–9 and "/2024.", giving for example
        // "5/03/2024.".
        row += u", " + std::u16string(1, static_cast<char16_t>(u'0' + random() % 10)) + u"/0" +
               std::u16string(1, static_cast<char16_t>(u'1' + random() % 9)) + u"/2024.";
      }
    }
    // The newline is added before measuring, so it is counted in `bytes`.
    row += u"\n";
    bytes += utf8Size(row);
    text += row;
    ++line;
  }
  return text;
}

std::vector<std::u16string> customTerms(std::size_t count) {
  // The result starts with the in-text terms. Generated terms are appended until `count` is
  // reached.
  std::vector<std::u16string> terms(kTermsInText.begin(), kTermsInText.end());
  for (std::size_t i = 0; terms.size() < count; ++i) {
    std::u16string term = u"Cliente ";
    // This writes `i + 1` in base 26, least significant digit first, with 'A' as 0. For example,
    // i=0 gives "Cliente B Holding" and i=25 (n=26) gives "Cliente AB Holding". The most
    // significant digit is never 'A', so every n gives a distinct term.
    for (std::size_t n = i + 1; n > 0; n /= 26) term.push_back(static_cast<char16_t>(u'A' + n % 26));
    term += u" Holding";
    terms.push_back(term);
  }
  // This truncates when `count` is below six; a count of 0 returns an empty list.
  terms.resize(count);
  return terms;
}

// The size is computed per UTF-16 unit. Units below 0x80 count 1 byte and those below 0x800 count
// 2, so "è" gives 2. A high surrogate counts 4 bytes for the whole pair and skips the following
// unit without checking it. Any other unit, including a lone low surrogate, counts 3.
std::size_t utf8Size(const std::u16string& text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (unit >= 0xD800 && unit < 0xDC00) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

}  // namespace velquin::bench
