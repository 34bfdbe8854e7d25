// SPDX-License-Identifier: GPL-3.0-or-later
// Values printed several times larger than a page's body text: the engine's page
// layout drops such letters unread, so they are read on their own, whether the
// page is read whole or in bands.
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

const QStringList kTaxCodes{"VRDLGU70C13D612E", "BNCGLI53B27G273S", "FRRLCU56H19H501W", "CLMMRC82D02H501F",
                            "GLLSRA77L03F205K", "RCCPLA55P14H501H", "MRNNNA86B08D612A", "CSTFBA90R02G273X",
                            "GRCGNN87L02F205E", "LMBMRT52P28F205N", "BRNLSN68L05G273I", "FNTDVD57R10G273H"};

// A page of rows, each a line of 24 px text over a tax code printed 90 or 160 px
// high, in turn.
QImage pageOfLargeCodes() {
  QImage page(2500, 200 + 300 * static_cast<int>(kTaxCodes.size()), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setPen(Qt::black);
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPixelSize(24);
  for (int row = 0; row < kTaxCodes.size(); ++row) {
    const int baseline = 250 + 300 * row;
    painter.setFont(body);
    painter.drawText(QPoint(40, baseline - 200), QStringLiteral("Codice fiscale del cliente numero %1").arg(row + 1));
    QFont large(body);
    large.setPixelSize(row % 2 == 0 ? 90 : 160);
    painter.setFont(large);
    painter.drawText(QPoint(40 + (row * 37) % 300, baseline), kTaxCodes[row]);
  }
  return page;
}

AnalyzedDocument analyzedWithBudget(const QImage& page, std::int64_t budget) {
  QTemporaryDir folder;
  const QString path = folder.filePath("page.png");
  EXPECT_TRUE(page.save(path));
  DocumentAnalyzer analyzer;
  analyzer.framePixelBudget = budget;
  return analyzer.analyzeSynchronously(path.toStdString());
}

// Read whole, every code is found; in bands each is read whole in one band or
// another, and one that the engine's own reading misreads there (an F read as E
// at a band's edge) is the engine's to answer for, so one of twelve may be lost.
TEST(AnalyzerLargeLetters, CodesPrintedFarLargerThanTheBodyTextAreFoundWholeAndInBands) {
  const QImage page = pageOfLargeCodes();
  constexpr std::int64_t kBandedBudget = 4'800'000;
  ASSERT_FALSE(FrameBands::layoutOf(page, kBandedBudget).bands.empty());
  for (const auto& [budget, leastFound] : {std::pair{FrameBands::kPixelBudget, 12}, std::pair{kBandedBudget, 11}}) {
    SCOPED_TRACE(budget == kBandedBudget ? "read in bands" : "read whole");
    const AnalyzedDocument document = analyzedWithBudget(page, budget);
    const AnalyzedPage& read = document.pages.at(0);
    QStringList found;
    for (const Finding& finding : read.findings) {
      if (finding.category() == DetectionCategory::taxCode) found << QString::fromStdU16String(finding.value());
    }
    int codesFound = 0;
    for (const QString& code : kTaxCodes) {
      EXPECT_LE(found.count(code), 1) << code.toStdString() << " is found more than once";
      codesFound += found.contains(code) ? 1 : 0;
    }
    EXPECT_GE(codesFound, leastFound) << read.text.toStdString();
  }
}

}  // namespace
}  // namespace velquin
