// SPDX-License-Identifier: GPL-3.0-or-later
// A document page with typed text and a pasted picture of values, exported to
// PDF as office programs do (the text as a text layer, the picture as an image
// drawn on the page): the values the picture shows are found and boxed on the
// page, the typed value as before, and the copy's pixels show none of them.
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPdfWriter>

#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

const QString kTypedEmail = QStringLiteral("giulia.bianchi@example.org");

// An A4 page in points: typed lines at the top, the picture drawn into `placed`;
// with `typedOver` the picture's lines typed again over their pixels, as a
// scanner lays its recognised text over the page image.
bool writeDocumentPdf(const QString& file, const QImage& picture, const QRectF& placed, int pixelSize,
                      bool typedOver) {
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  QPainter painter(&writer);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(QPointF(60, 60), QStringLiteral("Verbale della riunione di lunedi, allegato il riepilogo."));
  painter.drawText(QPointF(60, 78), QStringLiteral("Per domande scrivere a ") + kTypedEmail);
  painter.drawImage(placed, picture);
  if (typedOver) {
    const double scale = placed.width() / picture.width();
    QFont over(QStringLiteral("DejaVu Sans"));
    over.setPixelSize(static_cast<int>(pixelSize * scale));
    painter.setFont(over);
    const std::vector<PlantedLine> lines = plantedLineParts();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const QPointF origin(pixelSize, pixelSize + pixelSize + double(i) * pixelSize * 1.8);
      painter.drawText(placed.topLeft() + origin * scale, lines[i].prefix + lines[i].value);
    }
  }
  return painter.end();
}

struct PictureCase {
  const char* name;
  QSize pixels;
  int pixelSize;
  QRectF placed;  // points on the page
  bool typedOver;
};

// How many findings of `document` hold `value`.
int findingsHolding(const AnalyzedDocument& document, const QString& value) {
  int count = 0;
  for (const Finding& finding : document.allFindings()) {
    count += withoutSpaces(QString::fromStdU16String(finding.value())) == withoutSpaces(value);
  }
  return count;
}

class PicturesOnTextPages : public PlantedCopyTest {};

TEST_F(PicturesOnTextPages, PastedPictureValuesAreFoundAndCoveredInTheCopy) {
  const std::vector<PlantedLine> lines = plantedLineParts();
  const PictureCase cases[] = {
      // A screenshot pasted at 144 dpi below the text: its region is read alone.
      {"a picture on part of the page", {1100, 360}, 30, QRectF(40, 120, 550, 180), false},
      // A picture filling most of the page: the whole page is read.
      {"a picture over most of the page", {1000, 1300}, 34, QRectF(45, 100, 500, 650), false},
      // A scanned page with its text laid over it: each value is found once.
      {"a picture under its own text", {1000, 1300}, 34, QRectF(45, 100, 500, 650), true},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString original = folders_.original(QStringLiteral("Verbale.pdf"));
    ASSERT_TRUE(writeDocumentPdf(original, drawPlanted(lines, c.pixels, c.pixelSize), c.placed, c.pixelSize,
                                 c.typedOver));

    const AnalyzedDocument document = plantedAnalyzer().analyzeSynchronously(original.toStdString());
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages[0].source, TextSource::pdfText);
    EXPECT_EQ(valuesNotLocated(document, 0, lines), QStringList{});
    EXPECT_EQ(valuesNotLocated(document, 0, {{QString(), kTypedEmail}}), QStringList{}) << "the typed value";
    for (const PlantedLine& line : lines) {
      EXPECT_EQ(findingsHolding(document, line.value), 1) << line.value.toStdString();
    }
    for (const Finding& finding : document.allFindings()) {
      const QString value = QString::fromStdU16String(finding.value());
      const QString shown = QString(document.pages[0].text).mid(finding.detection.utf16Range.lowerBound,
                                                                 finding.detection.utf16Range.length());
      EXPECT_EQ(withoutSpaces(shown), withoutSpaces(value)) << "ranges index the page text";
    }

    const RedactionResult result = redactAll(document);
    const QString copy = QString::fromStdString(result.outputURL.string());
    const QString render = scratch(QStringLiteral("copy"));
    ASSERT_EQ(runCommand("pdftoppm", {"-r", "200", "-png", "-singlefile", copy, render}).exitCode, 0);
    const QImage page(render + ".png");
    ASSERT_FALSE(page.isNull());
    std::vector<PlantedLine> everything = lines;
    everything.push_back({QString(), kTypedEmail});
    EXPECT_EQ(valuesTesseractReads(page, scratch(QStringLiteral("read.png")), everything), QStringList{});
    QFile::remove(copy);
  }
}

}  // namespace
}  // namespace velquin
