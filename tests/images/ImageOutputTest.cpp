// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "library/images/ImageOutput.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::runToolOrFail;

// One row of the format table: the source MIME type and whether the image has alpha, then the
// expected output type, whether the source format is kept and whether alpha survives.
struct OutputCase {
  const char* original;
  bool hasAlpha;
  const char* type;
  bool keepsSourceFormat;
  bool keepsAlpha;
};

TEST(ImageOutput, FormatChoiceTable) {
  // PNG, JPEG, TIFF, GIF and BMP keep their format (image/x-bmp comes out as image/bmp); HEIF,
  // HEIC, AVIF, WebP and octet-stream become PNG with alpha and JPEG without; the icon and pixmap
  // types below become PNG either way; alpha survives only when present and the output is PNG,
  // TIFF or GIF.
  const OutputCase cases[] = {
      {"image/png", true, "image/png", true, true},
      {"image/png", false, "image/png", true, false},
      {"image/jpeg", false, "image/jpeg", true, false},
      {"image/jpeg", true, "image/jpeg", true, false},
      {"image/tiff", true, "image/tiff", true, true},
      {"image/gif", true, "image/gif", true, true},
      {"image/bmp", true, "image/bmp", true, false},
      {"image/x-bmp", false, "image/bmp", true, false},
      {"image/heif", true, "image/png", false, true},
      {"image/heic", false, "image/jpeg", false, false},
      {"image/avif", true, "image/png", false, true},
      {"image/webp", true, "image/png", false, true},
      {"image/webp", false, "image/jpeg", false, false},
      {"application/octet-stream", false, "image/jpeg", false, false},
      {"image/vnd.microsoft.icon", false, "image/png", false, false},
      {"image/x-icon", true, "image/png", false, true},
      {"image/x-xpixmap", false, "image/png", false, false},
      {"image/x-tga", false, "image/png", false, false},
      {"image/x-portable-pixmap", false, "image/png", false, false},
      {"image/x-portable-graymap", false, "image/png", false, false},
      {"image/vnd.wap.wbmp", false, "image/png", false, false},
  };
  for (const auto& testCase : cases) {
    const ImageOutput output(testCase.original, testCase.hasAlpha);
    EXPECT_EQ(output.type.toStdString(), testCase.type) << testCase.original << " alpha " << testCase.hasAlpha;
    EXPECT_EQ(output.keepsSourceFormat, testCase.keepsSourceFormat) << testCase.original;
    EXPECT_EQ(output.keepsAlpha, testCase.keepsAlpha) << testCase.original << " alpha " << testCase.hasAlpha;
  }
  // keptFormats lists exactly the five types the table keeps, in this order.
  EXPECT_EQ(ImageOutput::keptFormats(),
            (QStringList{"image/png", "image/jpeg", "image/tiff", "image/gif", "image/bmp"}));
}

TEST(ImageOutput, EncoderAndAnimationProperties) {
  // JPEG gets quality 90, TIFF gets 5 in the second field, and PNG gets no properties.
  EXPECT_EQ(ImageOutput("image/jpeg", false).destinationProperties(), (EncoderProperties{90, std::nullopt}));
  EXPECT_EQ(ImageOutput("image/tiff", false).destinationProperties(), (EncoderProperties{std::nullopt, 5}));
  EXPECT_EQ(ImageOutput("image/png", false).destinationProperties(), EncoderProperties{});
  // A loop count passes straight through and an absent one becomes 0.
  EXPECT_EQ(ImageOutput::gifFileProperties(3), 3);
  EXPECT_EQ(ImageOutput::gifFileProperties(std::nullopt), 0);
  // gifFrameProperties returns the delay at the frame index, keeping 0.0 as is; index 2 lies past
  // the two delays and falls back to 0.1, the same value GifInfo gives an image without a control
  // block.
  const std::vector<double> delays{0.05, 0.0};
  EXPECT_DOUBLE_EQ(ImageOutput::gifFrameProperties(0, delays), 0.05);
  EXPECT_DOUBLE_EQ(ImageOutput::gifFrameProperties(1, delays), 0.0);
  EXPECT_DOUBLE_EQ(ImageOutput::gifFrameProperties(2, delays), 0.1);
}

TEST(ImageOutput, HasAlphaFollowsTheFileFormat) {
  QTemporaryDir folder;
  QImage opaque(16, 16, QImage::Format_RGB32);
  opaque.fill(Qt::red);
  QImage translucent(16, 16, QImage::Format_ARGB32);
  translucent.fill(QColor(255, 0, 0, 100));
  ASSERT_TRUE(opaque.save(folder.filePath("opaque.png")));
  ASSERT_TRUE(translucent.save(folder.filePath("alpha.png")));
  ASSERT_TRUE(opaque.save(folder.filePath("photo.jpg")));
  ASSERT_TRUE(translucent.save(folder.filePath("alpha.tiff")));
  runToolOrFail("heif-enc", {"-q", "60", folder.filePath("alpha.png"), "-o", folder.filePath("alpha.heic")});
  runToolOrFail("heif-enc", {"-q", "60", folder.filePath("opaque.png"), "-o", folder.filePath("opaque.heic")});
  // A text file and a file that does not exist must both report no alpha rather than fail.
  testing::writeFile(folder.filePath("notes.txt"), "not an image");
  // Cut inside the Huffman tables: the decoder accepts the file but cannot say its
  // format.
  QFile photo(folder.filePath("photo.jpg"));
  ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
  const QByteArray jpeg = photo.readAll();
  // The cut falls 20 bytes before the start-of-scan marker FF DA, which the comment above places
  // inside the Huffman tables; the assertion keeps that cut inside the file.
  const qsizetype scanStart = jpeg.indexOf(QByteArray("\xff\xda", 2));
  ASSERT_GT(scanStart, 40);
  testing::writeFile(folder.filePath("cut-header.jpg"), jpeg.left(scanStart - 20));
  // The same minimal GIF bytes as in the GifInfo test; the two files differ only in the control
  // block, whose presence here must make hasAlpha report transparency.
  const QByteArray gifScreen = QByteArray("GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
  const QByteArray gifImage("\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
  testing::writeFile(folder.filePath("transparent.gif"),
                     gifScreen + QByteArray("\x21\xf9\x04\x01\x00\x00\x00\x00", 8) + gifImage);
  testing::writeFile(folder.filePath("opaque.gif"), gifScreen + gifImage);
  const std::pair<const char*, bool> cases[] = {
      {"opaque.png", false}, {"alpha.png", true},    {"photo.jpg", false},  {"alpha.tiff", true},
      {"alpha.heic", true},  {"opaque.heic", false}, {"notes.txt", false}, {"missing.png", false},
      {"transparent.gif", true}, {"opaque.gif", false}, {"cut-header.jpg", false},
  };
  // Each name is resolved in the temporary folder, so missing.png really is absent.
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ImageOutput::hasAlpha(folder.filePath(name)), expected) << name;
  }
}

}  // namespace
}  // namespace velquin
