// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of the kind people write in invoices, e-mails, contracts, chat exports,
// CSV exports, server logs, configuration files and source code, each with the
// exact values the engine (names on) finds in it, in both scanning modes. Every
// line stands next to a word or sign that a look-alike rule reads, and the value
// is found all the same.
#include <gtest/gtest.h>

#include "tests/detection/support/DetectionTestSupport.h"

namespace velquin {
namespace {

using Line = testing::EngineLine;
using testing::expectEngineLines;

// Each line pairs a text with the kinds and values the engine must find, without offsets. Here an
// abbreviation of number, such as n., no., nr. or num., stands before the phone and must not
// suppress it.
TEST(RealisticLines, PhoneAfterANumberLabel) {
  const Line lines[] = {
      {"Per informazioni chiamare il n. 333 1234567 dalle 9 alle 18.", {"phone 333 1234567"}},
      {"Contact no. +44 7911 123456", {"phone +44 7911 123456"}},
      {"WhatsApp No.: +39 333 1234567", {"phone +39 333 1234567"}},
      {"Rispondete al nr. 0612345678 entro venerdì", {"phone 0612345678"}},
      {"Emergency num. 02 1234 5678", {"phone 02 1234 5678"}},
  };
  expectEngineLines(lines);
}

// Words such as cliente, ID, Rif. and ref stand before these numbers, yet each number is found. By
// contrast, "Rif.: 0345 678901" in the detector tests gives nothing.
TEST(RealisticLines, PhoneAfterACodeWordWhereAPhoneWordOrPlusStands) {
  const Line lines[] = {
      {"Telefono cliente: 333 1234567", {"phone 333 1234567"}},
      {"Caller ID: +39 333 1234567", {"phone +39 333 1234567"}},
      {"Rif. 02 12345678 (centralino)", {"phone 02 12345678"}},
      {"Customer ref phone: 0039 02 1234 5678", {"phone 0039 02 1234 5678"}},
      {"Ordine 4471, cellulare del cliente 347 7654321", {"phone 347 7654321"}},
  };
  expectEngineLines(lines);
}

// Underscores in a key do not make the number count as touching an identifier. After = or :, or
// inside a quoted JSON value, the number is found, while id_0612345678 gives nothing in the
// detector tests.
TEST(RealisticLines, PhoneInKeyValueTextWithUnderscoresInTheKey) {
  const Line lines[] = {
      {"phone_number: +39 333 1234567", {"phone +39 333 1234567"}},
      {"MOBILE_PHONE=3331234567", {"phone 3331234567"}},
      {"2024-03-12 14:32:05 INFO call caller_id=+393331234567 status=ok", {"phone +393331234567"}},
      {"{\"numero_telefono\": \"06 98765432\"}", {"phone 06 98765432"}},
  };
  expectEngineLines(lines);
}

// With names on, the CSV surname and first name come out as personName. The one-dot mobile is
// kept, while 12.50, 3 and the ISO date beside it give nothing.
TEST(RealisticLines, MobileWrittenWithOneDotBesideOtherNumbers) {
  const Line lines[] = {
      {"Rossi,Mario,333.1234567,12.50", {"personName Rossi", "personName Mario", "phone 333.1234567"}},
      {"Cell. 333.1234567 - 338.7654321", {"phone 333.1234567", "phone 338.7654321"}},
      {"Bianchi,Anna,347.7654321,3,2024-05-01", {"personName Bianchi", "personName Anna", "phone 347.7654321"}},
  };
  expectEngineLines(lines);
}

// A dot, slash or web path joined to the number neither hides it nor enters the value, and in the
// wa.me links the digits are reported without a plus.
TEST(RealisticLines, NumberTouchingAWordAfterADotASlashOrAWebAddress) {
  const Line lines[] = {
      {"Chiamami al 333 1234567.Grazie", {"phone 333 1234567"}},
      {"WhatsApp: wa.me/393331234567", {"phone 393331234567"}},
      {"Tel/333 1234567", {"phone 333 1234567"}},
      {"Call me on 02 1234 5678.Thanks", {"phone 02 1234 5678"}},
      {"Scrivimi su https://wa.me/393471234567", {"phone 393471234567"}},
  };
  expectEngineLines(lines);
}

// Only the card number is reported. The digits after it, the path around it and the brand before
// the dash stay out of the value.
TEST(RealisticLines, CardWithExpiryAndCodeInAWebPathOrAfterABrand) {
  const Line lines[] = {
      {"Carta: 4111 1111 1111 1111 12 26 123", {"paymentCard 4111 1111 1111 1111"}},
      {"Card 5555 5555 5555 4444 09 2027 737", {"paymentCard 5555 5555 5555 4444"}},
      {"GET /v1/cards/4111111111111111/charges HTTP/1.1", {"paymentCard 4111111111111111"}},
      {"VISA-4111111111111111", {"paymentCard 4111111111111111"}},
      {"Mastercard-5555555555554444 scade 11/26", {"paymentCard 5555555555554444"}},
  };
  expectEngineLines(lines);
}

// The address ends before the file extension, so .pdf, .txt and .docx are dropped, while the
// hyphenated backup- prefix stays in the local part.
TEST(RealisticLines, AddressInsideAFileName) {
  const Line lines[] = {
      {"Allegato: mario.rossi@example.com.pdf", {"email mario.rossi@example.com"}},
      {"backup-anna.bianchi@gmail.com.txt", {"email backup-anna.bianchi@gmail.com"}},
      {"Attachment: john.smith@example.co.uk.docx", {"email john.smith@example.co.uk"}},
  };
  expectEngineLines(lines);
}

TEST(RealisticLines, DeviceIdFollowedByAColonOrAgainstItsLabel) {
  // The identifier ends at the colon after it. S/N works both with a space before the digits and
  // written against them.
  const Line lines[] = {
      {"IMEI 490154203237518: bloccato", {"deviceID 490154203237518"}},
      {"S/N C02XL0GHJGH5: MacBook Pro di Mario", {"deviceID C02XL0GHJGH5"}},
      {"S/N123456789", {"deviceID 123456789"}},
      {"Serial number: F9FXK2ABHG7F: iPad returned", {"deviceID F9FXK2ABHG7F"}},
  };
  expectEngineLines(lines);
}

// Name parts that are also months, weekdays or ordinary words are found beside a title or another
// name part. A bare timestamp and a plain sentence give no name.
TEST(RealisticLines, NamePartThatIsAlsoAMonthWeekdayOrOrdinaryWord) {
  const Line lines[] = {
      {"Il dott. Marco Aprile ha firmato il verbale.", {"personName Marco Aprile"}},
      {"Luca Maggio: 333 1234567", {"personName Luca Maggio", "phone 333 1234567"}},
      {"Il sig. Sabato Esposito è nato a Napoli.", {"personName Sabato Esposito"}},
      {"Dear May Smith,", {"personName May Smith"}},
      {"Please contact Rose Page for details.", {"personName Rose Page"}},
      {"Thu Jan 20 14:39:48 2022", {}},
      {"Add French translation", {}},
  };
  expectEngineLines(lines);
}

// Digit runs inside identifiers give nothing, and so do decimals with no leading zero. For
// example, y = .0345678 stays empty, like 0345678.25 in the detector tests.
TEST(RealisticLines, IdentifiersAndDecimalsOfSourceCodeStayReadable) {
  const Line lines[] = {
      {"glProgramUniform1ui64vNV(program, location, count, value);", {}},
      {"xmlSecNssKeyDataX509GetCrl(data);", {}},
      {"case Iop_QNarrowBin32Sto16Sx4:", {}},
      {"static const T C06 = .01953125;", {}},
      {"y = .0345678;", {}},
  };
  expectEngineLines(lines);
}

}  // namespace
}  // namespace velquin
