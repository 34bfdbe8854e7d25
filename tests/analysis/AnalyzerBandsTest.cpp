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

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

constexpr std::int64_t kBudget = 300'000;
constexpr int kPixelSize = 28;
const QString kIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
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
  for (int baseline = 50; baseline < size.height() - 20 && word + 2 < kWords.size(); baseline += 50) {
    if (std::abs(baseline - keepClear) < 60) continue;
    drawLine(image, baseline, QStringLiteral("Note %1 %2 %3").arg(kWords[word], kWords[word + 1], kWords[word + 2]));
    word += 3;
  }
  return image;
}

TEST(AnalyzerBands, AValueCutByABandEdgeIsFoundWholeAndOnceWithAProgressCallPerBand) {
  const QSize size(900, 1400);
  const FrameBands::Layout layout = FrameBands::layoutOf(fillerPage(size, -1000), kBudget);
  ASSERT_GE(layout.bands.size(), 3u);
  const int edge = layout.bands.front().bottom();
  QImage page = fillerPage(size, edge);
  // The value's letters reach from 10 rows above the edge to 10 rows below it.
  drawLine(page, edge + 10, QStringLiteral("IBAN ") + kIban);
  ASSERT_EQ(FrameBands::layoutOf(page, kBudget).bands, layout.bands);
  QTemporaryDir folder;
  const QString path = folder.filePath("page.png");
  ASSERT_TRUE(page.save(path));

  DocumentAnalyzer analyzer;
  analyzer.framePixelBudget = kBudget;
  std::vector<DocumentAnalyzer::Step> steps;
  const AnalyzedDocument document =
      analyzer.analyzeSynchronously(path.toStdString(), [&](const DocumentAnalyzer::Step& step) { steps.push_back(step); });

  std::vector<DocumentAnalyzer::Step> expectedSteps;
  const int bands = static_cast<int>(layout.bands.size());
  for (int band = 0; band < bands; ++band) expectedSteps.push_back({0, 1, band, bands});
  EXPECT_EQ(steps, expectedSteps);

  ASSERT_EQ(document.pages.size(), 1u);
  const AnalyzedPage& read = document.pages.front();
  EXPECT_EQ(read.size, QSizeF(size));
  std::vector<Finding> ibans;
  for (const Finding& finding : read.findings) {
    if (finding.category() == DetectionCategory::iban) ibans.push_back(finding);
  }
  ASSERT_EQ(ibans.size(), 1u) << read.text.toStdString();
  EXPECT_EQ(QString::fromStdU16String(ibans.front().value()).remove(' '), QString(kIban).remove(' '));
  ASSERT_FALSE(ibans.front().boxes.empty());
  for (const NormalizedRect& box : ibans.front().boxes) {
    EXPECT_LT(box.y * size.height(), edge);
    EXPECT_GT((box.y + box.height) * size.height(), edge);
  }
  // Every line of the shared rows is read once.
  for (const QString& word : kWords.mid(0, 24)) {
    EXPECT_EQ(read.text.count(word), 1) << word.toStdString() << " in\n" << read.text.toStdString();
  }
  EXPECT_EQ(read.text.count(QStringLiteral("IBAN")), 1);
}

}  // namespace
}  // namespace velquin
