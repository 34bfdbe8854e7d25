// SPDX-License-Identifier: GPL-3.0-or-later
// make-sample OUTPUT.png
//
// Draws the welcome window's sample: a made-up A4 invoice at 150 dpi in DejaVu
// Sans, 12 pt and more, holding one value of each kind Velquin finds (an example
// IBAN, a tax code and a VAT number with correct check characters, an e-mail at
// example.com, an Italian mobile number, the Luhn test card and a made-up
// person's name). The detection engine reads the invoice's text first; unless it
// finds every planted value in its category, nothing is written and the exit
// status is 1.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "library/detection/Checksum.h"
#include "library/detection/DetectionEngine.h"

namespace velquin {
namespace {

constexpr int dotsPerInch = 150;
constexpr int pageWidth = 1240;   // A4, 210 mm at 150 dpi
constexpr int pageHeight = 1754;  // A4, 297 mm at 150 dpi

struct Planted {
  DetectionCategory category;
  QString value;
};

QString taxCode() {
  const QString firstFifteen = QStringLiteral("BNCGLI85M52F205");
  const std::optional<char16_t> check = Checksum::taxCodeCheckCharacter(firstFifteen.toStdU16String());
  return firstFifteen + QChar(check.value_or(u'?'));
}

QString vatNumber() {
  const QString firstTen = QStringLiteral("1234567001");
  for (char digit = '0'; digit <= '9'; ++digit) {
    const QString candidate = firstTen + QChar(digit);
    if (Checksum::isValidVATNumber(candidate.toStdU16String())) return candidate;
  }
  return firstTen;
}

// The invoice, line by line; an empty line is a gap.
QStringList invoiceLines(const std::vector<Planted>& values) {
  return {
      QStringLiteral("Studio Lumen S.r.l."),
      QStringLiteral("Via Roma 12, 20121 Milano"),
      QStringLiteral("VAT number: IT") + values[2].value,
      QString(),
      QStringLiteral("Invoice no. 2026-0142, 12 March 2026"),
      QString(),
      QStringLiteral("Bill to: ") + values[6].value,
      QStringLiteral("Tax code: ") + values[1].value,
      QStringLiteral("E-mail: ") + values[4].value,
      QStringLiteral("Phone: ") + values[5].value,
      QString(),
      QStringLiteral("Website design: 1,200.00 EUR"),
      QStringLiteral("Hosting, twelve months: 180.00 EUR"),
      QStringLiteral("Total due: 1,380.00 EUR"),
      QString(),
      QStringLiteral("Pay by bank transfer to IBAN"),
      values[0].value,
      QStringLiteral("or by card ") + values[3].value,
      QString(),
      QStringLiteral("Every name and number on this invoice is made up."),
  };
}

bool allFound(const std::vector<Planted>& values, const QString& text) {
  DetectionOptions options;
  options.detectNames = true;
  const std::vector<Detection> found = DetectionEngine(options).detect(text.toStdU16String());
  bool complete = true;
  for (const Planted& planted : values) {
    bool seen = false;
    for (const Detection& detection : found) {
      seen = seen || (detection.category == planted.category &&
                      QString::fromStdU16String(detection.value).contains(planted.value));
    }
    if (!seen) {
      std::fprintf(stderr, "make-sample: %s not found as %s\n", qPrintable(planted.value),
                   std::string(rawValue(planted.category)).c_str());
    }
    complete = complete && seen;
  }
  return complete;
}

QImage draw(const QStringList& lines) {
  QImage page(pageWidth, pageHeight, QImage::Format_Grayscale8);
  const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
  page.setDotsPerMeterX(dotsPerMetre);
  page.setDotsPerMeterY(dotsPerMetre);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  QFont heading(QStringLiteral("DejaVu Sans"));
  heading.setPointSizeF(24);
  heading.setBold(true);
  painter.setFont(heading);
  const int margin = 150;
  painter.drawText(margin, 230, QStringLiteral("INVOICE"));
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPointSizeF(13);
  painter.setFont(body);
  const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
  int y = 340;
  for (const QString& line : lines) {
    if (!line.isEmpty()) painter.drawText(margin, y, line);
    y += lineHeight;
  }
  return page;
}

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  using namespace velquin;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample OUTPUT.png\n");
    return 1;
  }
  const std::vector<Planted> values{
      {DetectionCategory::iban, QStringLiteral("IT60X0542811101000000123456")},
      {DetectionCategory::taxCode, taxCode()},
      {DetectionCategory::vatNumber, vatNumber()},
      {DetectionCategory::paymentCard, QStringLiteral("4111 1111 1111 1111")},
      {DetectionCategory::email, QStringLiteral("giulia.bianchi@example.com")},
      {DetectionCategory::phone, QStringLiteral("+39 347 123 4567")},
      {DetectionCategory::personName, QStringLiteral("Giulia Bianchi")},
  };
  const QStringList lines = invoiceLines(values);
  if (!allFound(values, lines.join(u'\n'))) return 1;
  if (!draw(lines).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "make-sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
