// SPDX-License-Identifier: GPL-3.0-or-later
// Image formats beyond the common ones (ICO, XPM, TGA, PNM, WBMP), made by convert
// at test time: each is recognised by its content, read, and copied as PNG with
// its planted values burnt over.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>

#include "library/documents/FileKinds.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

struct FormatCase {
  const char* file;
  QSize size;
  int pixelSize;
  std::vector<PlantedLine> lines;
  const char* copyName;
  QStringList convertOptions;
  std::function<QByteArray(QByteArray)> finish;  // applied to what convert writes
};

// convert's TGA as a TrueVision 2.0 file, which Qt's TGA reader requires: the
// footer added (no extension or developer area), and the rows, which convert
// writes from the top, marked as starting at the top.
QByteArray asTga2(QByteArray tga) {
  if (tga.size() > 17) tga[17] = char(tga[17] | 0x20);
  return tga + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

TEST(DecodedFormatsCopy, EveryDecodedFormatIsReadAndCopiedAsPng) {
  const std::vector<PlantedLine> small{{"", kPlantedEmail}, {"", kPlantedPhone}};
  const FormatCase cases[] = {
      {"icon.ico", {256, 100}, 16, small, "icon_r.png", {}, {}},
      {"pixmap.xpm", {1100, 360}, 30, plantedLineParts(), "pixmap_r.png", {}, {}},
      // Qt's TGA reader reads uncompressed true-colour TGA 2.0 files only.
      {"targa.tga", {1100, 360}, 30, plantedLineParts(), "targa_r.png", {"-type", "TrueColor", "-compress", "none"},
       asTga2},
      {"portable.ppm", {1100, 360}, 30, plantedLineParts(), "portable_r.png", {}, {}},
      {"wireless.wbmp", {1100, 360}, 30, plantedLineParts(), "wireless_r.png", {}, {}},
  };
  ScratchFolders folders;
  QTemporaryDir scratch;
  const DocumentAnalyzer analyzer = plantedAnalyzer();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const QString source = scratch.filePath("source.png");
    ASSERT_TRUE(drawPlanted(c.lines, c.size, c.pixelSize).save(source, "png"));
    const QString original = folders.original(c.file);
    ASSERT_EQ(runCommand("convert", QStringList{source} + c.convertOptions + QStringList{original}).exitCode, 0);
    if (c.finish) {
      ASSERT_TRUE(writeWholeFile(original, c.finish(readWholeFile(original))));
    }
    EXPECT_EQ(FileKinds::forPath(original.toStdString()), SupportedFileKind::image);

    const AnalyzedDocument document = analyzer.analyzeSynchronously(original.toStdString());
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(valuesNotLocated(document, 0, c.lines), QStringList()) << document.pages[0].text.toStdString();

    const RedactionResult result =
        Redactor::redact(document, document.allFindings(), OutputDestination::folder(folders.destination().toStdString()),
                         folders.fallback().toStdString());
    EXPECT_EQ(result.notCoveredCount, 0);
    const QString copyPath = QString::fromStdString(result.outputURL.string());
    EXPECT_EQ(QFileInfo(copyPath).fileName(), c.copyName);
    QImageReader reader(copyPath);
    EXPECT_EQ(reader.format(), "png");
    const QImage copy = reader.read();
    EXPECT_GE(inkBurntOver(drawPlanted(c.lines, c.size, c.pixelSize, true), copy), 0.98);
    EXPECT_EQ(valuesTesseractReads(copy, scratch.filePath("copy.png"), c.lines), QStringList());
  }
}

}  // namespace
}  // namespace velquin
