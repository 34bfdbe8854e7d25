// SPDX-License-Identifier: GPL-3.0-or-later
// A frame over the analyzer's pixel budget is read in bands. The budget is lowered
// for the test, so a small image takes the same road as a very large one.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/analysis/FrameBands.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// The environment is registered with gtest during static initialisation; gtest takes ownership of
// it and sets it up before any test runs.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// This is far below the 1,260,000 pixels of a 900 x 1400 page, so that page is split into several
// bands.
constexpr std::int64_t kBudget = 300'000;
constexpr int kPixelSize = 28;
const QString kIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
// There are 25 words and fillerPage takes three per line, so at most eight lines use words 0 to
// 23, and the last word is never drawn.
const QStringList kWords{"amber", "basil", "cedar", "dune",  "ember", "fjord", "grove", "harbor", "island",
                         "jasper", "kelp", "lagoon", "meadow", "nectar", "orchid", "pebble", "quartz",
                         "river", "saddle", "timber", "umber", "violet", "willow", "yarrow", "zephyr"};

void drawLine(QImage& image, int baseline, const QString& text) {
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(kPixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(30, baseline), text);
}

// Lines of words every 50 rows, with the rows around `keepClear` left blank.
QImage fillerPage(QSize size, int keepClear) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  int word = 0;
  // The loop stops when fewer than three words remain: with word at 24, 24 + 2 is not below 25.
  for (int baseline = 50; baseline < size.height() - 20 && word + 2 < kWords.size(); baseline += 50) {
    // A skipped baseline uses no words, so the same eight lines are drawn lower down; a keepClear
    // of -1000 skips none.
    if (std::abs(baseline - keepClear) < 60) continue;
    drawLine(image, baseline, QStringLiteral("Note %1 %2 %3").arg(kWords[word], kWords[word + 1], kWords[word + 2]));
    word += 3;
  }
  return image;
}

// The analysis of `page`, saved as a PNG, with the frame pixel budget lowered to `budget`.
AnalyzedDocument analyzedWithBudget(const QImage& page, std::int64_t budget,
                                    const DocumentAnalyzer::Progress& progress = {}) {
  // The temporary folder and the file are deleted on return, after the synchronous analysis has
  // read them.
  QTemporaryDir folder;
  const QString path = folder.filePath("page.png");
  // EXPECT is used rather than ASSERT because gtest's fatal assertions only work in functions that
  // return void.
  EXPECT_TRUE(page.save(path));
  DocumentAnalyzer analyzer;
  analyzer.framePixelBudget = budget;
  return analyzer.analyzeSynchronously(path.toStdString(), progress);
}

TEST(AnalyzerBands, AValueCutByABandEdgeIsFoundWholeAndOnceWithAProgressCallPerBand) {
  const QSize size(900, 1400);
  // The layout of a page with no blank rows gives the row where the first band ends.
  const FrameBands::Layout layout = FrameBands::layoutOf(fillerPage(size, -1000), kBudget);
  ASSERT_GE(layout.bands.size(), 3u);
  const int edge = layout.bands.front().bottom();
  // The same filler is drawn with the rows around the edge left blank, so only the IBAN meets the
  // edge.
  QImage page = fillerPage(size, edge);
  // The value's letters reach from 10 rows above the edge to 10 rows below it.
  drawLine(page, edge + 10, QStringLiteral("IBAN ") + kIban);
  // If blanking those rows moved the bands, edge would no longer be a band edge and the test would
  // prove nothing.
  ASSERT_EQ(FrameBands::layoutOf(page, kBudget).bands, layout.bands);
  std::vector<DocumentAnalyzer::Step> steps;
  const AnalyzedDocument document =
      analyzedWithBudget(page, kBudget, [&](const DocumentAnalyzer::Step& step) { steps.push_back(step); });

  std::vector<DocumentAnalyzer::Step> expectedSteps;
  const int bands = static_cast<int>(layout.bands.size());
  // Each expected step is for page 0 of 1, with the band counting up from 0 to bands - 1 out of
  // bands.
  for (int band = 0; band < bands; ++band) expectedSteps.push_back({0, 1, band, bands});
  EXPECT_EQ(steps, expectedSteps);

  ASSERT_EQ(document.pages.size(), 1u);
  const AnalyzedPage& read = document.pages.front();
  // An image page is sized in pixels.
  EXPECT_EQ(read.size, QSizeF(size));
  std::vector<Finding> ibans;
  for (const Finding& finding : read.findings) {
    if (finding.category() == DetectionCategory::iban) ibans.push_back(finding);
  }
  ASSERT_EQ(ibans.size(), 1u) << read.text.toStdString();
  // Spaces are removed because the recognised grouping need not match the printed one.
  EXPECT_EQ(QString::fromStdU16String(ibans.front().value()).remove(' '), QString(kIban).remove(' '));
  ASSERT_FALSE(ibans.front().boxes.empty());
  for (const NormalizedRect& box : ibans.front().boxes) {
    // Boxes are normalised to the page, so a y of 0.2 on this 1400-row page is row 280. Every box
    // must start above the edge and end below it.
    EXPECT_LT(box.y * size.height(), edge);
    EXPECT_GT((box.y + box.height) * size.height(), edge);
  }
  // Every line of the shared rows is read once.
  for (const QString& word : kWords.mid(0, 24)) {
    EXPECT_EQ(read.text.count(word), 1) << word.toStdString() << " in\n" << read.text.toStdString();
  }
  EXPECT_EQ(read.text.count(QStringLiteral("IBAN")), 1);
}

// The rows [top, bottom) that hold the ink of `text` drawn with its baseline at 0.
std::pair<int, int> inkRows(const QString& text, const QFont& font) {
  // The probe is three pixel sizes high with the baseline at two, which leaves room for ascenders
  // above and descenders below; the 20 extra columns hold the 10-column margin.
  QImage probe(QFontMetrics(font).horizontalAdvance(text) + 20, font.pixelSize() * 3, QImage::Format_RGB32);
  probe.fill(Qt::white);
  QPainter painter(&probe);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int baseline = font.pixelSize() * 2;
  painter.drawText(QPoint(10, baseline), text);
  painter.end();
  // top starts at the last row and bottom at 0, so the first dark pixel sets both.
  int top = probe.height();
  int bottom = 0;
  for (int y = 0; y < probe.height(); ++y) {
    for (int x = 0; x < probe.width(); ++x) {
      // Only pixels darker than mid-grey count, so faint antialiased fringes do not widen the
      // rows.
      if (qGray(probe.pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  // The rows are given relative to the baseline: ink from row 190 to row 299 with the baseline at
  // 300 gives {-110, 0}.
  return {top - baseline, bottom - baseline};
}

TEST(AnalyzerBands, ALineTallerThanTheBandsOverlapIsFoundOnce) {
  // The 2200 x 1500 page has 3,300,000 pixels, several times this budget.
  constexpr std::int64_t kWideBudget = 600'000;
  const QSize size(2200, 1500);
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(20);
    painter.setFont(small);
    painter.setPen(Qt::black);
    // Lines come every 36 rows; the running number keeps apart the lines that reuse a word.
    for (int baseline = 40, word = 0; baseline < size.height() - 20; baseline += 36, ++word) {
      painter.drawText(QPoint(30, baseline), QStringLiteral("Voce %1 %2").arg(kWords[word % kWords.size()]).arg(word));
    }
  }
  const FrameBands::Layout layout = FrameBands::layoutOf(page, kWideBudget);
  ASSERT_GE(layout.bands.size(), 3u);
  const int edge = layout.bands.front().bottom();
  // The rows from sharedTop to edge belong to both the first band and the second.
  const int sharedTop = layout.bands[1].top;

  const QString taxCode = QStringLiteral("RSSMRA85T10A562S");
  QFont tall(QStringLiteral("DejaVu Sans"));
  tall.setPixelSize(150);
  const auto [inkTop, inkBottom] = inkRows(taxCode, tall);
  // No single band edge's shared rows can hold the whole value, so one band must read it whole or
  // the two must agree on it.
  ASSERT_GT(inkBottom - inkTop, layout.overlap + 40) << "the value is taller than the rows two bands share";
  // The top of the ink is placed 20 rows above the shared rows.
  const int baseline = sharedTop - 20 - inkTop;
  {
    QPainter painter(&page);
    // Source mode replaces pixels rather than blending them. It wipes the small lines from 40 rows
    // above the ink to 80 rows below it, so only the value crosses the bands.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, sharedTop - 60, size.width(), inkBottom - inkTop + 120), Qt::white);
    // Blending is switched back on so that the value's antialiased edges are drawn over white.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(tall);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(200, baseline), taxCode);
  }
  // These checks confirm the value begins above the shared rows and ends below the first band's
  // edge, so it spans the whole overlap.
  ASSERT_LT(baseline + inkTop, sharedTop);
  ASSERT_GT(baseline + inkBottom, edge);
  ASSERT_EQ(FrameBands::layoutOf(page, kWideBudget).bands, layout.bands);
  const AnalyzedDocument document = analyzedWithBudget(page, kWideBudget);
  const AnalyzedPage& read = document.pages.at(0);
  int found = 0;
  for (const Finding& finding : read.findings) {
    if (finding.category() != DetectionCategory::taxCode) continue;
    EXPECT_EQ(QString::fromStdU16String(finding.value()), taxCode);
    EXPECT_TRUE(finding.isLocated());
    ++found;
  }
  // Exactly one finding and one occurrence in the text show that the second band's reading of the
  // value was not added again.
  EXPECT_EQ(found, 1) << read.text.toStdString();
  EXPECT_EQ(read.text.count(taxCode), 1) << read.text.toStdString();
}

}  // namespace
}  // namespace velquin
