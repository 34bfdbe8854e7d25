// SPDX-License-Identifier: GPL-3.0-or-later
// Image copies declare the density their original declares, and none when the
// original declares none: a 144 dpi screenshot pasted into a document keeps its
// size on the page. Originals are made by convert, what the copies declare is
// read by identify.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/redaction/PlantedCopyChecks.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

struct DensityCase {
  const char* file;
  QStringList convertOptions;
  const char* declared;  // as identify reports it: dots per inch, or "Undefined"
};

// What identify says the file declares: its horizontal and vertical dots per
// inch, or "Undefined" when it declares no unit.
QString declaredDensity(const QString& file) {
  const QStringList fields =
      QString::fromUtf8(runCommand("identify", {"-format", "%x %y %U", file}).out).split(' ');
  if (fields.size() != 3) return QStringLiteral("(unreadable)");
  if (fields[2] == QLatin1String("Undefined")) return fields[2];
  const double perInch = fields[2] == QLatin1String("PixelsPerCentimeter") ? 2.54 : 1.0;
  return QStringLiteral("%1 %2")
      .arg(std::lround(fields[0].toDouble() * perInch))
      .arg(std::lround(fields[1].toDouble() * perInch));
}

class CopyDensity : public PlantedCopyTest {};

TEST_F(CopyDensity, CopiesDeclareTheOriginalsDensity) {
  const DensityCase cases[] = {
      {"Screenshot.png", {"-units", "PixelsPerInch", "-density", "144"}, "144 144"},
      {"Plain.png", {"-define", "png:exclude-chunk=pHYs"}, "Undefined"},
      {"Scan.jpg", {"-units", "PixelsPerInch", "-density", "300"}, "300 300"},
      {"Photo.jpg", {"-units", "Undefined", "-density", "1"}, "Undefined"},
      {"Scan.tif", {"-units", "PixelsPerInch", "-density", "200", "-compress", "lzw"}, "200 200"},
      {"Wide.bmp", {"-units", "PixelsPerCentimeter", "-density", "40x20"}, "102 51"},
  };
  const QImage picture = drawPlanted(plantedLineParts(), {900, 300}, 24);
  const QString drawn = scratch(QStringLiteral("drawn.png"));
  ASSERT_TRUE(picture.save(drawn, "png"));
  for (const DensityCase& c : cases) {
    SCOPED_TRACE(c.file);
    const QString original = folders_.original(c.file);
    QStringList arguments{drawn};
    arguments << c.convertOptions << original;
    ASSERT_EQ(runCommand("convert", arguments).exitCode, 0);
    ASSERT_EQ(declaredDensity(original), c.declared) << "the original as made";

    const AnalyzedDocument document = plantedAnalyzer().analyzeSynchronously(original.toStdString());
    const RedactionResult result = redactAll(document);
    const QString copy = QString::fromStdString(result.outputURL.string());
    EXPECT_EQ(declaredDensity(copy), c.declared);
    QFile::remove(copy);
  }
}

}  // namespace
}  // namespace velquin
