// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "library/documents/AnalysisError.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "tests/analysis/AnalyzerOutcome.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// Writes a TIFF of `pages` pictures, one strip each, and optionally damages the
// compression tag of page `damaged` so that it cannot be decoded.
bool makeTiff(const QString& file, const QString& scratch, int pages, int damaged = -1) {
  // tiffcp's "-r" sets rows per strip; 100000 is far above each 120-row page, so every page fits
  // in a single strip.
  QStringList arguments{"-r", "100000"};
  for (int i = 0; i < pages; ++i) {
    arguments << scratch + QString("/page%1.tif").arg(i);
    if (!drawTextImage({QString("Page %1").arg(i + 1)}, {300, 120})
             .save(arguments.back(), "tiff")) {
      return false;
    }
  }
  // Each page is written to its own file first, then tiffcp joins them in order, so page i of the
  // output is the picture saying "Page i+1".
  if (runCommand("tiffcp", arguments + QStringList{file}).exitCode != 0) return false;
  if (damaged < 0) return true;
  // From here on the file is patched in place: the directory of page `damaged` (0-based) is found
  // by following the chain of directory offsets.
  QByteArray bytes = readWholeFile(file);
  auto u16 = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
  auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
  // A big-endian file is refused instead of misread.
  if (!bytes.startsWith("II")) return false;
  // The first directory's offset sits at byte 4 of the header.
  qsizetype directory = u32(4);
  for (int index = 0; index < damaged; ++index)
    directory = u32(directory + 2 + 12 * u16(directory));
  for (int entry = 0; entry < u16(directory); ++entry) {
    const qsizetype at = directory + 2 + 12 * entry;
    if (u16(at) == 259) {  // Compression: a scheme no decoder knows
      // An entry is laid out as tag (2 bytes), type (2), count (4), value (4), so a short value
      // sits inline at at+8.
      bytes[at + 8] = char(0x39);
      bytes[at + 9] = char(0x30);
    }
  }
  return writeWholeFile(file, bytes);
}

using testing::analyzeWithProgress;
using testing::Outcome;

class AnalyzerTiffPagesTest : public ::testing::Test {
 protected:
  QString file(const char* name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(AnalyzerTiffPagesTest, EveryTiffPageIsReadAndADamagedPageFailsTheWholeFile) {
  ASSERT_TRUE(makeTiff(file("pages.tif"), dir_.path(), 3));
  const Outcome pages = analyzeWithProgress(file("pages.tif"));
  ASSERT_TRUE(pages.document);
  ASSERT_EQ(pages.document->pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pages.document->pages[std::size_t(i)].text.contains(QString::number(i + 1)))
        << pages.document->pages[std::size_t(i)].text.toStdString();
  }

  // Damage index 1 is the second of three pages.
  ASSERT_TRUE(makeTiff(file("damaged.tif"), dir_.path(), 3, 1));
  const Outcome damaged = analyzeWithProgress(file("damaged.tif"));
  EXPECT_EQ(damaged.error, AnalysisError::Case::unreadable);
  EXPECT_FALSE(damaged.document);
  // Progress ends at {1, 3}; nothing is reported past the damaged second page.
  EXPECT_EQ(damaged.progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
}

}  // namespace
}  // namespace velquin
