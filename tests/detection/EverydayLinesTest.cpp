// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of contact lists, spreadsheet exports, invoices, chats, signatures, logs
// and shell history, each with the exact values the engine (names on) finds in
// it, in both scanning modes: values in the fields of delimited rows, addresses
// in file names, numbers against punctuation, device ids after slot numbers and
// abbreviations, month and weekday surnames, and cards in links. Then, for each
// rule these lines rely on, the lines where the context still proves that a
// look-alike is no value.
#include <gtest/gtest.h>

#include "tests/detection/support/DetectionTestSupport.h"

namespace velquin {
namespace {

using Line = testing::EngineLine;
using testing::expectEngineLines;

// A dotted mobile number counts as a phone when it fills its own field of a semicolon, tab, comma
// or pipe row. The postcode, count and price fields beside it stay unreported. The last line gets
// its context from a header of words above a row that has no words.
TEST(EverydayLines, NumberAloneInItsFieldOfADelimitedRow) {
  const Line lines[] = {
      {"Bianchi;Laura;349.5821734;20121;Milano", {"personName Bianchi", "personName Laura", "phone 349.5821734"}},
      {"Verdi;Paolo;328.4417092;3;12.90", {"personName Verdi", "personName Paolo", "phone 328.4417092"}},
      {"Esposito\tAnna\t340.2298815\t80131\tNapoli", {"personName Esposito", "personName Anna", "phone 340.2298815"}},
      {"Ricci Elena, 338.5507214, 18.75 EUR", {"personName Ricci Elena", "phone 338.5507214"}},
      {"Smith;John;347.1234567;10115;Berlin", {"personName Smith", "personName John", "phone 347.1234567"}},
      {"Order for Jones, 339.8765432, 42.50 GBP", {"phone 339.8765432"}},
      {"| Rossi | 347.7654321 | 00184 | 2 |", {"phone 347.7654321"}},
      {"cognome;nome;cellulare;cap\n;;349.5821734;20121", {"phone 349.5821734"}},
  };
  expectEngineLines(lines);
}

// The dotted number is still a phone before a bracketed note, or after a time of day written with
// a dot or a colon.
TEST(EverydayLines, NumberBesideABracketOrAfterATimeOfDay) {
  const Line lines[] = {
      {"Ferri Luca 392.7713406 (2 biglietti)", {"personName Ferri Luca", "phone 392.7713406"}},
      {"ore 14.30 333.1234567", {"phone 333.1234567"}},
      {"Pickup at 18:30 347.7654321", {"phone 347.7654321"}},
  };
  expectEngineLines(lines);
}

// An address in a path or file name is reported with the whole run before the at sign, as
// "invoice-" and "backup_" show. The file endings after the top-level label are left out.
TEST(EverydayLines, AddressInAFileNameWhereverItStands) {
  const Line lines[] = {
      {"~/Downloads/invoice-j.smith@acme-corp.co.uk.pdf", {"email invoice-j.smith@acme-corp.co.uk"}},
      {"/home/sara/Scaricati/contratto_sara.gallo@fastweb.it.pdf", {"email contratto_sara.gallo@fastweb.it"}},
      {"https://drive.example.com/files/info@ristorantedamario.it.xlsx", {"email info@ristorantedamario.it"}},
      {"cp ./f.neri@libero.it.vcf /tmp/", {"email f.neri@libero.it"}},
      {"backup_m.colombo@azienda.com.tar.gz", {"email backup_m.colombo@azienda.com"}},
  };
  expectEngineLines(lines);
}

// Local parts that look like language codes still give addresses when the domain ends in a real
// top-level label instead of a catalogue ending.
TEST(EverydayLines, ShortAddressWhoseDomainLooksLikeALocale) {
  const Line lines[] = {
      {"it@euro.it", {"email it@euro.it"}},
      {"ca@valencia.es", {"email ca@valencia.es"}},
      {"en@quot.com", {"email en@quot.com"}},
  };
  expectEngineLines(lines);
}

// An ellipsis, underscore or dash glued to a number does not hide it. The value drops the
// punctuation and anything after it. The signed numbers in code further down show that a dash
// after a name is what makes the difference.
TEST(EverydayLines, NumberAgainstAnEllipsisAnUnderscoreOrADash) {
  const Line lines[] = {
      {"chiamami...3495821734", {"phone 3495821734"}},
      {"call me...0612345678", {"phone 0612345678"}},
      {"Numero: 340 2298815_casa", {"phone 340 2298815"}},
      {"tel.328 4417092_ufficio", {"phone 328 4417092"}},
      {"Tel. 02 1234567_int. 24", {"phone 02 1234567"}},
      {"Phone: 347 1234567_home", {"phone 347 1234567"}},
      {"Mario Rossi -3331234567", {"personName Mario Rossi", "phone 3331234567"}},
  };
  expectEngineLines(lines);
}

// A device id follows its label even with a slot number, a bracketed SIM slot or an abbreviation
// such as S/N in between. The label is never part of the value.
TEST(EverydayLines, DeviceIdAfterASlotNumberOrAnAbbreviation) {
  const Line lines[] = {
      {"IMEI 1: 352099001761481", {"deviceID 352099001761481"}},
      {"IMEI1: 352099001761481", {"deviceID 352099001761481"}},
      {"IMEI (slot SIM 1): 352099001761481", {"deviceID 352099001761481"}},
      {"IMEI (SIM 2): 359881030314356", {"deviceID 359881030314356"}},
      {"Numero di serie (S/N): R58N31ABCD", {"deviceID R58N31ABCD"}},
      {"Serial number (SN): C02XK1ABJGH5", {"deviceID C02XK1ABJGH5"}},
  };
  expectEngineLines(lines);
}

// A month or weekday right after a given name is read as a surname, in Italian and English,
// whether the name ends a greeting, a sentence or a header field.
TEST(EverydayLines, MonthOrWeekdaySurnameAfterAGivenName) {
  const Line lines[] = {
      {"Cordiali saluti, Marco Aprile", {"personName Marco Aprile"}},
      {"Giulia Marzo", {"personName Giulia Marzo"}},
      {"Ho inoltrato la mail a Elena Settembre.", {"personName Elena Settembre"}},
      {"Lucia Mercoledi", {"personName Lucia Mercoledi"}},
      {"Mittente: Anna Settembre", {"personName Anna Settembre"}},
      {"Kind regards, John Friday", {"personName John Friday"}},
      {"Forwarded to Sarah Wednesday.", {"personName Sarah Wednesday"}},
  };
  expectEngineLines(lines);
}

// A greeting or a title reaches through a double given name and a month or weekday surname, so the
// whole run is reported as one name.
TEST(EverydayLines, EveryPartOfANameATitleOrGreetingIntroduces) {
  const Line lines[] = {
      {"Gentile Anna Maria Sabato,", {"personName Anna Maria Sabato"}},
      {"Il prof. Ottavio Marzo riceve il martedì.", {"personName Ottavio Marzo"}},
  };
  expectEngineLines(lines);
}

// After a month surname, the landline is reported as a separate phone, with or without a colon and
// in one or two groups of digits.
TEST(EverydayLines, LandlineAfterAMonthSurname) {
  const Line lines[] = {
      {"Luca Maggio 06 44231187", {"personName Luca Maggio", "phone 06 44231187"}},
      {"Paolo Aprile: 02 76013452", {"personName Paolo Aprile", "phone 02 76013452"}},
      {"Luca Maggio 06 4423 1187", {"personName Luca Maggio", "phone 06 4423 1187"}},
  };
  expectEngineLines(lines);
}

// Card numbers after path words such as wallet or pay, in a shop link, or after a brand
// abbreviation joined by a hyphen are reported. The controls below use the same digits without
// such a word.
TEST(EverydayLines, CardInALinkOrAfterABrandAbbreviation) {
  const Line lines[] = {
      {"wallet/4111111111111111 exp 12/27", {"paymentCard 4111111111111111"}},
      {"Carta Visa: vedi scansioni/4111111111111111.pdf", {"paymentCard 4111111111111111"}},
      {"https://shop.example/pay/4111111111111111", {"paymentCard 4111111111111111"}},
      {"payments/5555555555554444", {"paymentCard 5555555555554444"}},
      {"MC-5555555555554444", {"paymentCard 5555555555554444"}},
  };
  expectEngineLines(lines);
}

// Negative controls: the relaxed rules still leave out what their context
// proves to be no value.

TEST(EverydayLines, RecordIdsInLinksAndFileNamesWithoutACardWordAreNoCards) {
  // Long digit runs in order paths and cache file names stay ids. Even a card number that passes
  // the check is no card after "user/".
  const Line lines[] = {
      {"https://shop.example.com/admin/orders/5672019860395", {}},
      {"/var/cache/app/6370374244797.json", {}},
      {"user/4111111111111111", {}},
      {"Vedi https://shop.example.com/ordini/5672019860395 per i dettagli", {}},
  };
  expectEngineLines(lines);
}

// Each line lacks the word context of the delimited rows above, so its dotted numbers stay
// numbers.
TEST(EverydayLines, RowsOfNumbersAloneAndNumbersBesideNumbersStayMeasurements) {
  const Line lines[] = {
      // No word on the row and no header of words above it.
      {"1;345.1234567;12.5", {}},
      // Apart by spaces only, in running text.
      {"quota 345.1234567 12.5 punti", {}},
      // A bracket of numbers on a line of numbers alone.
      {"345.1234567 (2.5 3.5)", {}},
      // "12.30" follows other numbers: a matrix, no time of day.
      {"[1 0 0 -1 12.30 345.1234567] Tm", {}},
  };
  expectEngineLines(lines);
}

// Catalogue files, and an address at a host with no top-level label, keep their file-name reading.
TEST(EverydayLines, LocaleFilesAndHostsWithoutADomainStayFileNames) {
  const Line lines[] = {
      {"cp ./ca@valencia.po /tmp/", {}},
      {"~/backup/mario@localhost.tar.gz", {}},
  };
  expectEngineLines(lines);
}

// A version suffix, a sign inside a list or an assignment, and a numeric range keep these digit
// runs from being read as phones.
TEST(EverydayLines, SignsRangesAndIdentifiersStayNumbers) {
  const Line lines[] = {
      {"0612345678_v2", {}},
      {"{-0612345678, -0398765432}", {}},
      {"x = -0612345678", {}},
      {"INT16 values -32768..32767", {}},
  };
  expectEngineLines(lines);
}

// A slot label followed by words with no digits yields no device id.
TEST(EverydayLines, SlotLabelsNeedAValueWithDigits) {
  const Line lines[] = {
      {"IMEI (slot SIM 1): non disponibile", {}},
      {"Serial (S/N): none", {}},
  };
  expectEngineLines(lines);
}

// With no given name before them, months and weekdays stay ordinary words, even before digits that
// look like a date.
TEST(EverydayLines, MonthsAndWeekdaysBesideNoGivenNameStayWords) {
  const Line lines[] = {
      {"Easter Monday", {}},
      {"in France Monday is 1", {}},
      {"Maggio 06 2024 alle 10", {}},
  };
  expectEngineLines(lines);
}

// A long id after a feature path, and a card number after a two-letter prefix that is no brand,
// are not reported, unlike "MC-" above.
TEST(EverydayLines, IdsOfOtherRecordsInLinksStayIds) {
  const Line lines[] = {
      {"https://chromestatus.com/feature/5068609911521280", {}},
      {"XY-4111111111111111", {}},
  };
  expectEngineLines(lines);
}

// Constants, long decimals, order and case numbers after their labels, a call argument and
// capitalised interface words all stay unreported.
TEST(EverydayLines, ConstantsDecimalsOrderNumbersCallsAndButtonsAreNoValues) {
  const Line lines[] = {
      {"EPOLL_CLOEXEC = 02000000", {}},
      {"00840.847582083", {}},
      {"Numero ordine cliente: 3400125678", {}},
      {"Numero pratica 3301456789", {}},
      {"Serial1.begin(9600)", {}},
      {"Mark Read", {}},
      {"M. Date Format", {}},
  };
  expectEngineLines(lines);
}

}  // namespace
}  // namespace velquin
