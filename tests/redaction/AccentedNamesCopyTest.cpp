// SPDX-License-Identifier: GPL-3.0-or-later
// French and Spanish names in a picture, accents included: with names on, each
// name is found and located on its ink, and the copy burns that ink over.
#include <gtest/gtest.h>

#include <QImageReader>

#include "library/detection/DetectionCategory.h"
#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Draws one line each for two accented names, Jérôme Lefèvre and José Peña, inside longer Italian
// sentences. The picture is analysed with name detection on. The test checks that each name word
// appears among the located personName findings. It then redacts every finding and requires that
// at least 98% of the names' ink is burnt over in the copy, that the copy is the page's size, and
// that Tesseract reads no name back from it. The environment registered here is set up by gtest
// before any test runs.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

using AccentedNamesCopy = PlantedCopyTest;

TEST_F(AccentedNamesCopy, AccentedNamesAreFoundAndCoveredInTheCopy) {
  const std::vector<PlantedLine> names{{QStringLiteral("Il cliente "), QStringLiteral("Jérôme Lefèvre")},
                                       {QStringLiteral("Señor "), QStringLiteral("José Peña")}};
  const QStringList endings{QStringLiteral(" ha pagato"), QStringLiteral(" ha firmato")};
  std::vector<PlantedLine> whole = names;
  // Endings are indexed in step with names, so the two lists must keep the same length. Each name
  // then sits inside a sentence rather than ending its line.
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i].value += endings[int(i)];
  const QSize page(1100, 260);
  const QString original = folders_.original("clienti.png");
  ASSERT_TRUE(drawPlanted(whole, page, 36).save(original, "png"));
  // Drawn from names alone, so inkBurntOver below is measured against the name lines only.
  const QImage nameInk = drawPlanted(names, page, 36, true);

  DetectionOptions options;
  options.detectNames = true;
  const AnalyzedDocument document = DocumentAnalyzer(options).analyzeSynchronously(original.toStdString());
  ASSERT_EQ(document.pages.size(), 1u);
  const QString text = document.pages[0].text;
  QString foundNames;
  for (const Finding& finding : document.allFindings()) {
    if (finding.category() == DetectionCategory::personName && finding.isLocated()) {
      foundNames += QString::fromStdU16String(finding.value()) + u' ';
    }
  }
  // Names are checked word by word, so the test holds whether a name is found as one finding or as
  // several.
  for (const QString name : {"Jérôme", "Lefèvre", "José", "Peña"}) {
    EXPECT_TRUE(foundNames.contains(name)) << name.toStdString() << " in " << text.toStdString();
  }

  const RedactionResult result = redactAll(document);
  EXPECT_EQ(result.notCoveredCount, 0);
  const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
  ASSERT_EQ(copy.size(), page);
  EXPECT_GE(inkBurntOver(nameInk, copy), 0.98);
  EXPECT_EQ(valuesTesseractReads(copy, scratch("copy.png"), names), QStringList());
}

}  // namespace
}  // namespace velquin
