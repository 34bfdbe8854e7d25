// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ocr/EvaluationValues.h"

#include <QStringList>

#include "library/detection/Checksum.h"

namespace velquin::evaluation {

namespace {

// The view points into the string's own storage, so it is valid only while `text` lives unchanged.
std::u16string_view utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

// `bound` must be positive, and the result lies in 0 to bound - 1.
int below(std::mt19937& random, int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); }

QString digits(std::mt19937& random, int count) {
  QString text;
  for (int index = 0; index < count; ++index) text += QChar(u'0' + below(random, 10));
  return text;
}

// The default alphabet is the 26 upper-case letters; callers narrow it for positions that take
// only some characters.
QString letters(std::mt19937& random, int count, const QString& alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ") {
  QString text;
  for (int index = 0; index < count; ++index) text += alphabet[below(random, static_cast<int>(alphabet.size()))];
  return text;
}

QString pick(std::mt19937& random, const QStringList& choices) {
  return choices[below(random, static_cast<int>(choices.size()))];
}

// `body` followed by the one digit that makes `valid` true.
template <typename Valid>
QString withCheckDigit(const QString& body, Valid valid) {
  // Tries 0 to 9 in order and keeps the first that passes; if none passes, the result is body
  // followed by 0, which fails the check.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    const QString candidate = body + QChar(digit);
    if (valid(utf16(candidate))) return candidate;
  }
  return body + u'0';
}

QString grouped(const QString& text, int group) {
  QString result;
  for (qsizetype index = 0; index < text.size(); ++index) {
    // A space goes before every group-th character: "ABCDEFGHI" with group 4 becomes "ABCD EFGH
    // I".
    if (index > 0 && index % group == 0) result += u' ';
    result += text[index];
  }
  return result;
}

QString italianIban(std::mt19937& random) {
  const QString bban = letters(random, 1) + digits(random, 22);
  // Tries two-digit check numbers 02 to 98, zero-padded, around a fixed BBAN of one letter and 22
  // digits, and keeps the first that passes; the result is 27 characters.
  for (int check = 2; check <= 98; ++check) {
    const QString iban = QStringLiteral("IT%1").arg(check, 2, 10, QChar(u'0')) + bban;
    if (Checksum::isValidIBAN(utf16(iban))) return iban;
  }
  return QStringLiteral("IT00") + bban;
}

QString taxCode(std::mt19937& random) {
  // A day of 1 to 31, raised by 40 half of the time.
  const int day = 1 + below(random, 31) + (below(random, 2) == 0 ? 0 : 40);
  // Fifteen characters: six letters, two digits, one of twelve letters, the two-digit day, one of
  // twelve letters and three digits, before the check character makes sixteen.
  const QString first = letters(random, 6) + digits(random, 2) + letters(random, 1, "ABCDEHLMPRST") +
                        QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')) + letters(random, 1, "ABCDEFGHILMZ") +
                        digits(random, 3);
  const auto check = Checksum::taxCodeCheckCharacter(utf16(first));
  // Falls back to X when no check character is returned.
  return first + QChar(check.value_or(u'X'));
}

QString vatNumber(std::mt19937& random) {
  // Seven random digits and a zero-padded 001 to 100, then the check digit: eleven digits in all.
  return withCheckDigit(digits(random, 7) + QStringLiteral("%1").arg(1 + below(random, 100), 3, 10, QChar(u'0')),
                        Checksum::isValidVATNumber);
}

QString card(std::mt19937& random) {
  // The prefix is 4 or 51 to 55; random digits fill it to 15 characters, and the Luhn digit makes
  // 16, shown in groups of four.
  const QString prefix = below(random, 2) == 0 ? QStringLiteral("4") : QStringLiteral("5%1").arg(1 + below(random, 5));
  return grouped(withCheckDigit(prefix + digits(random, 15 - static_cast<int>(prefix.size())), Checksum::passesLuhn),
                 4);
}

QString mobilePhone(std::mt19937& random) {
  const QString operatorCode =
      pick(random, {"320", "324", "328", "329", "331", "333", "334", "338", "339", "340", "342", "345", "347", "348",
                    "349", "350", "366", "371", "377", "380", "388", "389", "391", "392", "393"});
  // For example "+39 333 123 4567".
  return QStringLiteral("+39 %1 %2 %3").arg(operatorCode, digits(random, 3), digits(random, 4));
}

QString email(std::mt19937& random) {
  const QString first = pick(random, {"giulia", "lorenzo", "ilaria", "olivia", "michele", "sofia", "leonardo",
                                      "alessio", "camilla", "filippo", "isabella", "luigi"});
  const QString last = pick(random, {"rossi", "bianchi", "colombo", "galli", "villa", "lombardi", "esposito",
                                     "mancini", "gallo", "sala", "ferri", "fontana"});
  const QString domain = pick(random, {"example.com", "posta.it", "studio-legale.eu", "azienda.it", "mail.org"});
  const QString number = below(random, 2) == 0 ? QString() : digits(random, 2);
  return first + pick(random, {".", "_", ""}) + last + number + u'@' + domain;
}

QString imei(std::mt19937& random) {
  // "35", twelve random digits and a Luhn check digit: fifteen digits.
  return withCheckDigit(QStringLiteral("35") + digits(random, 12), Checksum::passesLuhn);
}

QString apiKey(std::mt19937& random) {
  static const QString alphanumeric = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  // Half the time "AKIA" and 16 characters from A to Z and 2 to 7, 20 characters in all; otherwise
  // "sk_live_" and 24 alphanumerics.
  if (below(random, 2) == 0) return QStringLiteral("AKIA") + letters(random, 16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  return QStringLiteral("sk_live_") + letters(random, 24, alphanumeric);
}

}  // namespace

std::vector<PlantedValue> plantedValues(std::mt19937& random) {
  const QString iban = italianIban(random);
  // The grouped IBAN is the first draw; the plain one is a separate draw, so the two entries are
  // different IBANs.
  return {
      {"iban grouped", "IBAN:", grouped(iban, 4), DetectionCategory::iban},
      {"iban plain", "Conto:", italianIban(random), DetectionCategory::iban},
      {"tax code", "Codice fiscale:", taxCode(random), DetectionCategory::taxCode},
      {"vat number", "Partita IVA:", vatNumber(random), DetectionCategory::vatNumber},
      {"card", "Carta:", card(random), DetectionCategory::paymentCard},
      {"phone", "Cellulare:", mobilePhone(random), DetectionCategory::phone},
      {"email", "E-mail:", email(random), DetectionCategory::email},
      {"imei", "IMEI:", imei(random), DetectionCategory::deviceID},
      {"api key", "Chiave API:", apiKey(random), DetectionCategory::secret},
  };
}

}  // namespace velquin::evaluation
