// SPDX-License-Identifier: GPL-3.0-or-later
// Images on which decoding once escaped the pixel limit: a HEIC without a stored
// size, and a GIF whose image rectangle lies far outside its 2 x 2 logical screen
// (15000 x 15000 is over the pixel limit yet within the decoder's allocation limit).
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "library/documents/AnalysisError.h"
#include "library/images/ImageLoader.h"
#include "library/images/GifInfo.h"

namespace velquin {
namespace {

const QString kRegressions = QString::fromStdString(
    (std::filesystem::path(VELQUIN_FIXTURES) / "regressions").string());

std::optional<AnalysisError::Case> loadError(const QString& path, std::optional<int> maxPixelSize) {
  try {
    ImageLoader::load(path, 0, maxPixelSize);
  } catch (const AnalysisError& error) {
    return error.errorCase();
  }
  return std::nullopt;
}

QByteArray little16(int value) { return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char(value >> 8)); }

// A GIF with a 2 x 2 logical screen and one image of `width` x `height` at the origin.
QByteArray gifWithImage(int width, int height) {
  return QByteArray("GIF89a") + little16(2) + little16(2) + QByteArray("\x00\x00\x00", 3) +
         QByteArray("\x2c", 1) + little16(0) + little16(0) + little16(width) + little16(height) +
         QByteArray("\x00\x02\x02\x44\x01\x00\x3b", 7);
}

TEST(FuzzImageRegression, HeicWithoutStoredSizeIsUnreadable) {
  EXPECT_EQ(loadError(kRegressions + "/heic-stored-size-zero.heic", std::nullopt),
            AnalysisError::Case::unreadable);
}

TEST(FuzzImageRegression, GifCanvasCountsImagesOutsideTheLogicalScreen) {
  QFile fixture(kRegressions + "/gif-frame-outside-logical-screen.gif");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const std::optional<GifAnimation> animation = GifInfo::read(fixture.readAll());
  ASSERT_TRUE(animation.has_value());
  EXPECT_EQ(animation->canvasWidth, 12535u);
  EXPECT_EQ(animation->canvasHeight, 12290u);

  // Within the pixel limit, the canvas decodes, and a reduced load still keeps to
  // the size asked for.
  const QImage reduced = ImageLoader::load(fixture.fileName(), 0, 64);
  EXPECT_LE(std::max(reduced.width(), reduced.height()), 64);

  QTemporaryDir folder;
  const QString huge = folder.filePath("huge.gif");
  QFile out(huge);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(gifWithImage(15000, 15000));
  out.close();
  for (const std::optional<int> maxPixelSize : {std::optional<int>(), std::optional<int>(64)}) {
    EXPECT_EQ(loadError(huge, maxPixelSize), AnalysisError::Case::unreadable);
  }
}

}  // namespace
}  // namespace velquin
