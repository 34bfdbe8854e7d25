// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of planted values for the tests of image and scan copies, the checks
// a recipient of a copy would make (whether the values' ink is burnt over, and what
// the tesseract command line still reads in the copy), and the fixture that
// redacts every finding into a scratch destination.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin::testing {

// One drawn line: a plain prefix and the value that must be hidden.
struct PlantedLine {
  QString prefix;
  QString value;
};

inline std::vector<PlantedLine> plantedLineParts() {
  return {{QStringLiteral("Bonifico per il "), kPlantedTerm},
          {QStringLiteral("IBAN "), kPlantedIban},
          {QStringLiteral("Contatto "), kPlantedEmail},
          {QStringLiteral("Telefono "), kPlantedPhone}};
}

// The lines in black DejaVu Sans of `pixelSize` on white, `lineStep` rows apart
// (1.8 line heights when 0) from (pixelSize, pixelSize); with `valueInkOnly`
// only the values are drawn, at the very pixels where the whole picture has them.
inline QImage drawPlanted(const std::vector<PlantedLine>& lines, QSize size, int pixelSize,
                          bool valueInkOnly = false, int lineStep = 0) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int offset = lineStep > 0 ? int(i) * lineStep : int(double(i) * pixelSize * 1.8);
    const QPoint origin(pixelSize, pixelSize + pixelSize + offset);
    if (!valueInkOnly) painter.drawText(origin, lines[i].prefix);
    painter.drawText(origin + QPoint(metrics.horizontalAdvance(lines[i].prefix), 0), lines[i].value);
  }
  return image;
}

// `image` turned clockwise by `degrees` (a multiple of 90), pixel for pixel.
inline QImage turnedClockwise(const QImage& image, int degrees) {
  return degrees % 360 == 0 ? image : image.transformed(QTransform().rotate(degrees));
}

// The share of the dark pixels of `ink` that are dark in `copy` too (same size).
inline double inkBurntOver(const QImage& ink, const QImage& copy) {
  if (ink.size() != copy.size()) return 0;
  long dark = 0;
  long burnt = 0;
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      if (qGray(ink.pixel(x, y)) >= 128) continue;
      ++dark;
      const QRgb pixel = copy.pixel(x, y);
      if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <= 64) ++burnt;
    }
  }
  return dark == 0 ? 0 : double(burnt) / double(dark);
}

// The planted values of `lines` that tesseract still reads in `picture` (saved
// as PNG at `pngPath` for the command line).
inline QStringList valuesTesseractReads(const QImage& picture, const QString& pngPath,
                                        const std::vector<PlantedLine>& lines) {
  QStringList readable;
  if (!picture.save(pngPath, "png")) return {"(the picture could not be saved)"};
  const QString text = withoutSpaces(tesseractText(pngPath));
  for (const PlantedLine& line : lines) {
    if (text.contains(withoutSpaces(line.value))) readable << line.value;
  }
  return readable;
}

// The analyser with the planted custom term among its options.
inline DocumentAnalyzer plantedAnalyzer() {
  DetectionOptions options;
  options.customTerms.push_back(kPlantedTerm.toStdU16String());
  return DocumentAnalyzer(options);
}

// The planted values of `lines` that no located finding on page `page` holds.
inline QStringList valuesNotLocated(const AnalyzedDocument& document, std::int64_t page,
                                    const std::vector<PlantedLine>& lines) {
  QStringList missing;
  for (const PlantedLine& line : lines) {
    bool located = false;
    for (const Finding& finding : document.allFindings()) {
      located = located || (finding.pageIndex == page && finding.isLocated() &&
                            withoutSpaces(QString::fromStdU16String(finding.value())) ==
                                withoutSpaces(line.value));
    }
    if (!located) missing << line.value;
  }
  return missing;
}

// Redacts every finding of a document into the scratch destination.
class PlantedCopyTest : public ::testing::Test {
 protected:
  RedactionResult redactAll(const AnalyzedDocument& document) {
    return Redactor::redact(document, document.allFindings(),
                            OutputDestination::folder(folders_.destination().toStdString()),
                            folders_.fallback().toStdString());
  }

  QString scratch(const QString& name) const { return scratch_.filePath(name); }

  ScratchFolders folders_;
  QTemporaryDir scratch_;
};

}  // namespace velquin::testing
