// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures whose text stands sideways or upside down, with small letters or a
// label printed above its value, are read upright and found; a picture is read
// by its content whatever its name says.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <random>

#include "library/analysis/DocumentAnalyzer.h"
#include "tests/support/E2ETestSupport.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

QImage turned(const QImage& image, int degrees) {
  // A zero turn skips the transform and returns the same image; other multiples of 90 give an
  // exact quarter, half or three-quarter turn.
  return degrees == 0 ? image : image.transformed(QTransform().rotate(degrees));
}

// The values among `values` that no located finding of `document` holds.
QStringList notFound(const AnalyzedDocument& document, const QStringList& values) {
  QStringList missing;
  for (const QString& value : values) {
    bool found = false;
    // `found` only ever goes from false to true, so a single located finding with the value is
    // enough. Findings that are not located never count.
    for (const Finding& finding : document.allFindings()) {
      // Spaces are dropped on both sides, so the drawn "IT60 X054 …" matches a finding that holds
      // the spaceless form.
      found = found || (finding.isLocated() &&
                        withoutSpaces(QString::fromStdU16String(finding.value())) == withoutSpaces(value));
    }
    if (!found) missing << value;
  }
  return missing;
}

AnalyzedDocument analyzed(const QImage& image, const QString& path, DetectionOptions options = {}) {
  // A failed save is recorded as a test failure, but analysis still runs on the path.
  EXPECT_TRUE(image.save(path));
  // Only `options` varies between calls; the analysis finishes before the document is returned.
  return DocumentAnalyzer(options).analyzeSynchronously(path.toStdString());
}

TEST(AnalyzerTurnedText, ALabelAboveItsValueComesBeforeItAtEveryTurn) {
  const QString imei = QStringLiteral("352099001761481");
  const QImage upright = drawTextImage({"Dispositivo di prova, codice IMEI:", imei, "Modello X200 Pro, colore grigio"},
                                       QSize(760, 200), 24);
  QTemporaryDir folder;
  // All four quarter turns are tried, so each is expected to come back in upright reading order.
  for (int degrees : {0, 90, 180, 270}) {
    SCOPED_TRACE(degrees);
    const AnalyzedDocument document =
        analyzed(turned(upright, degrees), folder.filePath(QString("imei-%1.png").arg(degrees)));
    ASSERT_EQ(document.pages.size(), 1u);
    const QString& text = document.pages[0].text;
    // The label line must come before the value in the page text, and the value before the next
    // line, as they read upright.
    EXPECT_LT(text.indexOf("IMEI"), text.indexOf(imei)) << text.toStdString();
    EXPECT_LT(text.indexOf(imei), text.indexOf("Modello")) << text.toStdString();
    EXPECT_EQ(notFound(document, {imei}), QStringList()) << text.toStdString();
  }
}

TEST(AnalyzerTurnedText, ElevenPixelTextIsFoundAtEveryTurn) {
  const QStringList lines{"IBAN IT60 X054 2811 1010 0000 0123 456", "Codice fiscale RSSMRA85T10A562S",
                          "P.IVA 01234560017", "IBAN DE89 3704 0044 0532 0130 00", "CF BNCLRA90A41F205I",
                          "Email mario.rossi@example.com"};
  const QStringList values{"IT60X0542811101000000123456", "RSSMRA85T10A562S", "01234560017",
                           "DE89370400440532013000", "BNCLRA90A41F205I", "mario.rossi@example.com"};
  QTemporaryDir folder;
  // Fixed seeds make every shuffle and size repeatable between runs.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    std::shuffle(order.begin(), order.end(), random);
    QStringList drawn{"Riepilogo del conto"};
    QStringList planted;
    // The first four of the shuffled six are drawn, with the heading first. `planted` keeps each
    // line's expected value at the same index.
    for (int k = 0; k < 4; ++k) {
      drawn << lines[order[k]];
      planted << values[order[k]];
    }
    // Width varies from 360 to 439 and height from 150 to 189, with 11 px text.
    const QImage upright = drawTextImage(drawn, QSize(360 + int(random() % 80), 150 + int(random() % 40)), 11);
    // The upright picture is not analysed here; only the three turned copies are.
    for (int degrees : {90, 180, 270}) {
      SCOPED_TRACE(QString("seed %1, %2 degrees").arg(seed).arg(degrees).toStdString());
      const AnalyzedDocument document =
          analyzed(turned(upright, degrees), folder.filePath(QString("small-%1-%2.png").arg(seed).arg(degrees)));
      EXPECT_EQ(notFound(document, planted), QStringList()) << document.pages.at(0).text.toStdString();
    }
  }
}

// Two-line labels of 11 px text stored at 270 degrees: the orientation detector
// has too few letters to judge them, and the engine reads their sideways lines
// as columns; the turn that reads them as known words and valid identifiers wins.
TEST(AnalyzerTurnedText, SmallTwoLineLabelsStoredAtThreeQuarterTurnAreFound) {
  const QStringList ibans{"IT60 X054 2811 1010 0000 0123 456", "DE89 3704 0044 0532 0130 00"};
  const QStringList taxCodes{"RSSMRA85T10A562S", "BNCLRA90A41F205I"};
  QTemporaryDir folder;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "Nimbus Sans", "Noto Mono"}) {
      SCOPED_TRACE(QString("seed %1, %2").arg(seed).arg(family).toStdString());
      // The generator is re-seeded for each font, so within one seed all four families draw the
      // same IBAN, tax code and positions.
      std::mt19937 random(seed);
      const QString iban = ibans[int(random() % 2)];
      const QString taxCode = taxCodes[int(random() % 2)];
      QImage label(380, 70, QImage::Format_RGB32);
      label.fill(Qt::white);
      // The first line's origin falls at x 6–25, y 20–27. The second sits 22–27 rows lower, which
      // keeps the two lines close as a two-line label.
      const QPoint first(6 + int(random() % 20), 20 + int(random() % 8));
      const QPoint second = first + QPoint(0, 22 + int(random() % 6));
      testing::drawLines(label, QString::fromLatin1(family), 11,
                         {{first, "IBAN " + iban}, {second, "Codice fiscale " + taxCode}});
      const AnalyzedDocument document =
          analyzed(turned(label, 270), folder.filePath(QString("label-%1-%2.png").arg(seed).arg(family)));
      // The IBAN is passed with its spaces; notFound compares without them.
      EXPECT_EQ(notFound(document, {iban, taxCode}), QStringList()) << document.pages.at(0).text.toStdString();
    }
  }
}

TEST(AnalyzerTurnedText, APictureNamedPnmIsReadByItsContent) {
  QTemporaryDir folder;
  // The name ends in .pnm, but the bytes are written as PGM, a greyscale variant.
  const QString path = folder.filePath("scan.pnm");
  ASSERT_TRUE(drawTextImage({"IBAN IT60 X054 2811 1010 0000 0123 456"}, QSize(700, 100), 28)
                  .convertToFormat(QImage::Format_Grayscale8)
                  .save(path, "PGM"));
  const AnalyzedDocument document = DocumentAnalyzer().analyzeSynchronously(path.toStdString());
  // The file must be classed as an image from its content.
  EXPECT_EQ(document.kind, SupportedFileKind::image);
  EXPECT_EQ(notFound(document, {"IT60X0542811101000000123456"}), QStringList());
}

}  // namespace
}  // namespace velquin
