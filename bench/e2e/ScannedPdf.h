// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a scanned A4 PDF for the end-to-end benchmarks: every page is one JPEG
// (quality 90) of 2480 × 3508 pixels, 300 dots per inch, with 45 lines of 11-point
// text carrying the planted values, and no text layer. Each page's JPEG is also
// written beside the PDF, so a bare recogniser can read exactly the same images.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <string_view>

#include "library/pdf/RasterPdfWriter.h"

namespace velquin::bench {

struct ScannedPdf {
  QString pdf;
  QStringList pageImages;
};

inline QByteArray scannedPageJpeg(int page) {
  QImage scan(2480, 3508, QImage::Format_RGB32);
  scan.fill(Qt::white);
  QPainter painter(&scan);
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(46);
  painter.setFont(font);
  painter.setPen(QColor(20, 20, 20));
  for (int line = 0; line < 45; ++line) {
    QString text;
    switch (line % 9) {
      case 2:
        text = QStringLiteral("IBAN IT60X0542811101000000123456 per il Progetto Falco");
        break;
      case 6:
        text = QStringLiteral("Contatto mario.rossi@example.com, telefono +39 347 123 4567");
        break;
      default:
        text = QStringLiteral("Riga %1 della pagina %2: consegna entro il mese, ordine %3")
                   .arg(line + 1)
                   .arg(page + 1)
                   .arg(40000 + page * 45 + line);
    }
    painter.drawText(QPoint(220, 300 + line * 68), text);
  }
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.write(scan);
  return jpeg;
}

// The scanned PDF of `pages` pages in `folder`, made once and reused.
inline ScannedPdf scannedPdf(const QString& folder, int pages) {
  const QString name = QStringLiteral("scan-%1").arg(pages);
  ScannedPdf result{QDir(folder).filePath(name + ".pdf"), {}};
  for (int page = 0; page < pages; ++page) {
    result.pageImages << QDir(folder).filePath(QStringLiteral("%1-page-%2.jpg").arg(name).arg(page + 1));
  }
  if (QFile::exists(result.pdf)) return result;
  RasterPdfWriter writer(QFile::encodeName(result.pdf).toStdString());
  for (int page = 0; page < pages; ++page) {
    const QByteArray jpeg = scannedPageJpeg(page);
    QFile image(result.pageImages[page]);
    image.open(QIODevice::WriteOnly);
    image.write(jpeg);
    writer.appendPage(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())), 2480, 3508,
                      595.2756, 841.8898);
  }
  writer.finish();
  return result;
}

}  // namespace velquin::bench
