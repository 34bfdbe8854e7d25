// SPDX-License-Identifier: GPL-3.0-or-later
// A phone screenshot (1170 x 2532) whose labelled lines start at the left margin,
// saved without a density and declaring 96 dpi as screenshots do: the IMEI and
// the IBAN are found, located on their ink and burnt over in the copy. At the
// resolution such a file declares, the engine's page layout used to take the thin
// first stroke of "IMEI" and "IBAN" for a ruled line and drop it.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QtEndian>

#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

const QSize kScreen(1170, 2532);
constexpr int kPixelSize = 48;
constexpr int kMargin = 48;

const std::vector<PlantedLine> kValues{{QStringLiteral("IMEI: "), QStringLiteral("352099001761481")},
                                       {QStringLiteral("IBAN "), QStringLiteral("IT60 X054 2811 1010 0000 0123 456")}};

// A settings screen in a narrow sans serif, every line at the left margin; with
// `valueInkOnly` only the values are drawn, where the whole screen has them.
QImage screenshot(bool valueInkOnly = false) {
  const std::vector<PlantedLine> lines{{QStringLiteral("Impostazioni"), QString()},
                                       kValues[0],
                                       kValues[1],
                                       {QStringLiteral("Intestatario Mario Rossi"), QString()}};
  QImage image(kScreen, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("Nimbus Sans Narrow"));
  font.setPixelSize(kPixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QPoint origin(kMargin, 200 + int(i) * kPixelSize * 2);
    if (!valueInkOnly) painter.drawText(origin, lines[i].prefix);
    painter.drawText(origin + QPoint(metrics.horizontalAdvance(lines[i].prefix), 0), lines[i].value);
  }
  return image;
}

// PNG bytes without their pHYs chunk: a picture that declares no density.
QByteArray withoutDensity(const QByteArray& png) {
  QByteArray result = png.left(8);
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
    const qsizetype chunk = 12 + length;
    if (png.mid(at + 4, 4) != "pHYs") result += png.mid(at, chunk);
    at += chunk;
  }
  return result;
}

using ScreenshotDensityCopy = PlantedCopyTest;

TEST_F(ScreenshotDensityCopy, LabelledLinesAtTheMarginAreFoundAndCoveredWhateverTheDensity) {
  QImage image = screenshot();
  image.setDotsPerMeterX(3780);  // 96 dpi
  image.setDotsPerMeterY(3780);
  const QByteArray declared = encodeImage(image, "png");
  const QByteArray undeclared = withoutDensity(declared);
  ASSERT_FALSE(undeclared.contains("pHYs"));
  ASSERT_TRUE(declared.contains("pHYs"));
  const QImage valueInk = screenshot(true);
  const std::pair<const char*, QByteArray> files[] = {{"no-density.png", undeclared}, {"96dpi.png", declared}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const QString original = folders_.original(name);
    ASSERT_TRUE(writeWholeFile(original, bytes));
    const AnalyzedDocument document = DocumentAnalyzer().analyzeSynchronously(original.toStdString());
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(valuesNotLocated(document, 0, kValues), QStringList()) << document.pages[0].text.toStdString();

    const RedactionResult result = redactAll(document);
    EXPECT_EQ(result.notCoveredCount, 0);
    const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
    ASSERT_EQ(copy.size(), kScreen);
    EXPECT_GE(inkBurntOver(valueInk, copy), 0.98);
    EXPECT_EQ(valuesTesseractReads(copy, scratch("copy.png"), kValues), QStringList());
  }
}

}  // namespace
}  // namespace velquin
