// SPDX-License-Identifier: GPL-3.0-or-later
// Pages photographed or scanned sideways: a page too large to read at once has
// every value found and hidden, the boxes on sideways text leave the lines
// beside them readable, and a picture named .pnm is redacted like any other.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>

#include "library/detection/Checksum.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Registered during static initialisation, so Google Test sets up the GUI application environment
// before any test in this binary runs.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

using SidewaysPageCopy = PlantedCopyTest;

// Eight IBANs of eight countries and eight tax codes with their check letters.
std::vector<PlantedLine> sixteenValues() {
  // Returns sixteen lines: the eight IBAN lines first, then the eight tax-code lines.
  std::vector<PlantedLine> lines;
  for (const char* iban : {"IT60 X054 2811 1010 0000 0123 456", "DE89 3704 0044 0532 0130 00",
                           "GB82 WEST 1234 5698 7654 32", "FR14 2004 1010 0505 0001 3M02 606",
                           "ES91 2100 0418 4502 0005 1332", "NL91 ABNA 0417 1643 00", "BE68 5390 0754 7034",
                           "CH93 0076 2011 6238 5295 7"}) {
    lines.push_back({QStringLiteral("IBAN "), QString::fromLatin1(iban)});
  }
  for (const char* start : {"RSSMRA85T10A562", "BNCLRA90A41F205", "VRDGPP80B12H501", "FRRLCU75C03F839",
                            "NREMNL92D55L219", "GLLSRA88E49B157", "CSTFNC70H08D969", "MRNLSE66L51G273"}) {
    std::u16string code = QString::fromLatin1(start).toStdU16String();
    // Each start has fifteen characters. Checksum supplies the sixteenth, so every planted code is
    // valid.
    code.push_back(*Checksum::taxCodeCheckCharacter(code));
    lines.push_back({QStringLiteral("Codice fiscale "), QString::fromStdU16String(code)});
  }
  return lines;
}

// The values, each followed by a line of filler text.
std::vector<PlantedLine> withFiller(const std::vector<PlantedLine>& values) {
  std::vector<PlantedLine> lines;
  for (std::size_t i = 0; i < values.size(); ++i) {
    lines.push_back(values[i]);
    // The filler lines are numbered from 1 and hold no value to find.
    lines.push_back({QStringLiteral("Voce di spesa numero %1, saldata").arg(i + 1), QString()});
  }
  return lines;
}

TEST_F(SidewaysPageCopy, APageOverTheBudgetTakenSidewaysIsFoundAndHidden) {
  const std::vector<PlantedLine> lines = sixteenValues();
  // 4200 x 6000 is 25.2 million pixels.
  const QSize portrait(4200, 6000);  // 25.2 MP, over the budget for reading whole
  const std::vector<PlantedLine> page = withFiller(lines);
  // The page has 32 lines, 16 values each with a filler line. The step is (6000 - 4 x 44) / 32 =
  // 5824 / 32 = 182 pixels.
  const int step = (portrait.height() - 4 * 44) / int(page.size());
  const QImage upright = drawPlanted(page, portrait, 44, false, step);
  // The same layout, drawn with the fourth argument true, is the value ink that inkBurntOver
  // measures against.
  const QImage valueInk = drawPlanted(page, portrait, 44, true, step);
  // The page is stored turned a quarter turn each way, and each turn is traced separately.
  for (int stored : {90, 270}) {
    SCOPED_TRACE(stored);
    const QString original = folders_.original(QString("sideways-%1.png").arg(stored));
    ASSERT_TRUE(turnedClockwise(upright, stored).save(original, "png"));
    const AnalyzedDocument document = DocumentAnalyzer().analyzeSynchronously(original.toStdString());
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(valuesNotLocated(document, 0, lines), QStringList()) << document.pages[0].text.toStdString();

    const RedactionResult result = redactAll(document);
    EXPECT_EQ(result.notCoveredCount, 0);
    const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
    // Turning by 360 minus the stored angle undoes it: 90 is undone by 270, and 270 by 90.
    const QImage uprightCopy = turnedClockwise(copy, 360 - stored);
    ASSERT_EQ(uprightCopy.size(), portrait);
    EXPECT_GE(inkBurntOver(valueInk, uprightCopy), 0.98);
    // Tesseract reads the upright copy at half size, 2100 x 3000, where none of the values may be
    // read.
    const QImage half = uprightCopy.scaled(portrait / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(valuesTesseractReads(half, scratch("copy-upright.png"), lines), QStringList());
  }
}

// Checks that boxes burnt on sideways text do not spread over the lines above and below the value.
TEST_F(SidewaysPageCopy, BoxesOnSidewaysTextLeaveTheNeighbouringLinesReadable) {
  const std::vector<PlantedLine> lines{{QStringLiteral("Consegna prevista entro venerdi "), QString()},
                                       {QStringLiteral("IBAN "), kPlantedIban},
                                       {QStringLiteral("Magazzino centrale di Bologna "), QString()}};
  const QImage upright = drawPlanted(lines, QSize(1000, 200), 30);
  const QString original = folders_.original("neighbours.png");
  ASSERT_TRUE(turnedClockwise(upright, 90).save(original, "png"));
  const AnalyzedDocument document = DocumentAnalyzer().analyzeSynchronously(original.toStdString());
  // This is an ASSERT, so redaction is not checked when the IBAN was never located.
  ASSERT_EQ(valuesNotLocated(document, 0, {lines[1]}), QStringList()) << document.pages.at(0).text.toStdString();

  const RedactionResult result = redactAll(document);
  const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
  ASSERT_TRUE(copy.save(scratch("copy.png"), "png"));
  // The 270-degree turn undoes the 90-degree turn the original was stored with, so Tesseract reads
  // the text upright.
  ASSERT_TRUE(turnedClockwise(copy, 270).save(scratch("copy-upright.png"), "png"));
  const QString text = tesseractText(scratch("copy-upright.png"));
  EXPECT_TRUE(text.contains("Consegna prevista")) << text.toStdString();
  EXPECT_TRUE(text.contains("Magazzino centrale")) << text.toStdString();
  // Spaces are stripped before the search, so an IBAN read with different spacing still counts as
  // readable.
  EXPECT_FALSE(withoutSpaces(text).contains(kPlantedIban)) << text.toStdString();
}

TEST_F(SidewaysPageCopy, APictureNamedPnmGetsARedactedCopy) {
  const std::vector<PlantedLine> lines = plantedLineParts();
  const QString original = folders_.original("scan.pnm");
  // The picture is saved as grayscale PGM data under a .pnm name.
  ASSERT_TRUE(drawPlanted(lines, QSize(1100, 360), 30).convertToFormat(QImage::Format_Grayscale8).save(original, "PGM"));
  const AnalyzedDocument document = plantedAnalyzer().analyzeSynchronously(original.toStdString());
  EXPECT_EQ(valuesNotLocated(document, 0, lines), QStringList());
  const RedactionResult result = redactAll(document);
  EXPECT_EQ(result.notCoveredCount, 0);
  const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(valuesTesseractReads(copy, scratch("copy.png"), lines), QStringList());
}

}  // namespace
}  // namespace velquin
