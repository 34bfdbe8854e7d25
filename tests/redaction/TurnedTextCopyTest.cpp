// SPDX-License-Identifier: GPL-3.0-or-later
// Text that stands sideways or upside down in a picture or a scan: every planted
// value is found and located on its ink, and the copy, turned back upright, gives
// the tesseract command line none of them. The originals are made by convert,
// exiftool and img2pdf at test time.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>

#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

constexpr int kPixelSize = 30;
const QSize kPage(1100, 360);

using TurnedTextCopy = PlantedCopyTest;

struct TurnCase {
  const char* name;
  const char* file;
  QStringList convertArguments;  // turn the upright picture into the stored pixels
  QStringList exifArguments;     // then tag the stored file (empty: no tag)
  int shownTurn;                 // clockwise turn of the text as a viewer shows the file
};

TEST_F(TurnedTextCopy, TurnedFramesAreReadUprightAndHiddenInTheCopy) {
  const TurnCase cases[] = {
      {"upright", "upright.png", {}, {}, 0},
      {"quarter turn", "quarter.png", {"-rotate", "90"}, {}, 90},
      {"half turn", "half.png", {"-rotate", "180"}, {}, 180},
      {"three-quarter turn", "threequarter.png", {"-rotate", "270"}, {}, 270},
      {"jpeg with orientation 6", "exif6.jpg", {"-rotate", "-90"}, {"-Orientation=6", "-n"}, 0},
      {"jpeg with orientation 8", "exif8.jpg", {"-rotate", "90"}, {"-Orientation=8", "-n"}, 0},
  };
  const std::vector<PlantedLine> lines = plantedLineParts();
  const QString upright = scratch("upright-source.png");
  ASSERT_TRUE(drawPlanted(lines, kPage, kPixelSize).save(upright, "png"));
  const QImage valueInk = drawPlanted(lines, kPage, kPixelSize, true);
  const DocumentAnalyzer analyzer = plantedAnalyzer();
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString original = folders_.original(c.file);
    ASSERT_EQ(runCommand("convert", QStringList{upright} + c.convertArguments + QStringList{original}).exitCode, 0);
    if (!c.exifArguments.isEmpty()) {
      ASSERT_EQ(runCommand("exiftool", QStringList{"-q", "-overwrite_original"} + c.exifArguments + QStringList{original})
                    .exitCode,
                0);
    }

    const AnalyzedDocument document = analyzer.analyzeSynchronously(original.toStdString());
    ASSERT_EQ(document.pages.size(), 1u);
    const QSize shown = turnedClockwise(valueInk, c.shownTurn).size();
    EXPECT_EQ(document.pages[0].size.width(), shown.width()) << "the page is the picture as shown";
    EXPECT_EQ(document.pages[0].size.height(), shown.height());
    EXPECT_EQ(valuesNotLocated(document, 0, lines), QStringList()) << document.pages[0].text.toStdString();

    const RedactionResult result = redactAll(document);
    EXPECT_EQ(result.notCoveredCount, 0);
    EXPECT_EQ(result.redactedCount, std::int64_t(document.allFindings().size()));
    const QImage copy = QImageReader(QString::fromStdString(result.outputURL.string())).read();
    ASSERT_EQ(copy.size(), shown) << "the copy's pixels stand as the original is shown";
    EXPECT_GE(inkBurntOver(turnedClockwise(valueInk, c.shownTurn), copy), 0.98);
    EXPECT_EQ(valuesTesseractReads(turnedClockwise(copy, 360 - c.shownTurn), scratch("copy-upright.png"), lines),
              QStringList());
  }
}

TEST_F(TurnedTextCopy, ScanWithALandscapePageIsHiddenOnBothPages) {
  const std::vector<PlantedLine> lines = plantedLineParts();
  const QSize portrait(1240, 1754);  // A4 at 150 dpi
  const QString first = scratch("page1.png");
  const QString second = scratch("page2.png");
  ASSERT_TRUE(drawPlanted(lines, portrait, 36).save(first, "png"));
  // A portrait page scanned sideways: the page is landscape, its text runs upwards.
  ASSERT_TRUE(turnedClockwise(drawPlanted(lines, portrait, 36), 270).save(second, "png"));
  const QString original = folders_.original("scan.pdf");
  ASSERT_EQ(runCommand("img2pdf", {"--imgsize", "150dpi", "-o", original, first, second}).exitCode, 0);

  const AnalyzedDocument document = plantedAnalyzer().analyzeSynchronously(original.toStdString());
  ASSERT_EQ(document.pages.size(), 2u);
  EXPECT_GT(document.pages[1].size.width(), document.pages[1].size.height()) << "the second page is landscape";
  for (std::int64_t page = 0; page < 2; ++page) {
    EXPECT_EQ(valuesNotLocated(document, page, lines), QStringList()) << "page " << page;
  }

  const RedactionResult result = redactAll(document);
  EXPECT_EQ(result.notCoveredCount, 0);
  const QString prefix = scratch("copy-page");
  ASSERT_EQ(runCommand("pdftoppm", {"-r", "150", "-png", QString::fromStdString(result.outputURL.string()), prefix})
                .exitCode,
            0);
  const QImage firstCopy(prefix + "-1.png");
  const QImage secondCopy(prefix + "-2.png");
  ASSERT_FALSE(firstCopy.isNull());
  ASSERT_FALSE(secondCopy.isNull());
  EXPECT_EQ(valuesTesseractReads(firstCopy, scratch("read-1.png"), lines), QStringList());
  EXPECT_EQ(valuesTesseractReads(turnedClockwise(secondCopy, 90), scratch("read-2.png"), lines), QStringList());
}

}  // namespace
}  // namespace velquin
