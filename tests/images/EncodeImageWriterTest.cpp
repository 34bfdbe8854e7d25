// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "library/images/GifInfo.h"
#include "library/images/ImageWriter.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::runToolOrFail;
using testing::writeFile;

// By default the frame is a solid 40 x 30 RGB32 image with no alpha channel.
QImage colouredFrame(QColor colour, QSize size = {40, 30}, QImage::Format format = QImage::Format_RGB32) {
  QImage frame(size, format);
  frame.fill(colour);
  return frame;
}

// The writer takes its destination properties from ImageOutput(type, false) and an optional loop
// count. Frame i gets gifFrameProperties(i, delays). finish() returns the complete encoded file.
QByteArray encodeFrames(const QString& type, const std::vector<QImage>& frames, std::optional<int> loop = {},
                        const std::vector<double>& delays = {}) {
  ImageWriter writer(type, ImageOutput(type, false).destinationProperties(), loop);
  for (std::size_t index = 0; index < frames.size(); ++index) {
    writer.addFrame(frames[index], ImageOutput::gifFrameProperties(index, delays));
  }
  return writer.finish();
}

// A 1 x 1 white pixel must decode back to white in each writable format. WebP is reported as not
// encodable, and trying to encode it throws ImageEncodingError.
TEST(EncodeImageWriter, WhitePixelInEveryTypeDecodesToWhite) {
  QImage white(1, 1, QImage::Format_RGB32);
  white.fill(Qt::white);
  const std::pair<const char*, const char*> types[] = {
      {"image/png", "png"}, {"image/jpeg", "jpeg"}, {"image/tiff", "tiff"}, {"image/gif", "gif"}, {"image/bmp", "bmp"}};
  for (const auto& [type, format] : types) {
    const QByteArray bytes = ImageWriter::encode(white, type);
    const QImage decoded = QImage::fromData(bytes, format);
    ASSERT_EQ(decoded.size(), QSize(1, 1)) << type;
    EXPECT_EQ(QColor(decoded.pixel(0, 0)), QColor(Qt::white)) << type;
  }
  EXPECT_FALSE(ImageWriter::canEncode("image/webp"));
  EXPECT_THROW(ImageWriter::encode(white, "image/webp"), ImageEncodingError);
}

// Three frames must produce three TIFF directories, each LZW-compressed, with no Software,
// DateTime or Artist tags. Only the third frame, built as ARGB32, should read back with an alpha
// channel.
TEST(EncodeImageWriter, MultiPageTiffHasOneLzwDirectoryPerFrame) {
  QTemporaryDir folder;
  const QString path = folder.filePath("pages.tiff");
  ASSERT_TRUE(writeFile(path, encodeFrames("image/tiff", {colouredFrame(Qt::red), colouredFrame(Qt::green),
                                                          colouredFrame(Qt::blue, {40, 30}, QImage::Format_ARGB32)})));
  const QString info = QString::fromUtf8(runToolOrFail("tiffinfo", {path}));
  EXPECT_EQ(info.count("TIFF Directory at offset"), 3) << info.toStdString();
  EXPECT_EQ(info.count("Compression Scheme: LZW"), 3);
  for (const char* tag : {"Software", "DateTime", "Artist"}) EXPECT_FALSE(info.contains(tag)) << tag;

  QImageReader reader(path);
  ASSERT_EQ(reader.imageCount(), 3);
  const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
  for (int index = 0; index < 3; ++index) {
    ASSERT_TRUE(reader.jumpToImage(index));
    const QImage page = reader.read();
    EXPECT_EQ(QColor(page.pixel(5, 5)), expected[index]) << index;
    EXPECT_EQ(page.hasAlphaChannel(), index == 2) << index;
  }
}

// With loop count 3 and delays of 0.05 and 0.2 seconds, gifsicle and GifInfo must both read back
// those values. There must be no comment block, and frames must use background disposal. Opaque
// black pixels have to stay black and stay distinct from the fully transparent pixels of the
// second frame.
TEST(EncodeImageWriter, AnimatedGifKeepsLoopDelaysBlackAndTransparency) {
  QTemporaryDir folder;
  QImage boxed = colouredFrame(QColor(30, 140, 220), {40, 30}, QImage::Format_ARGB32_Premultiplied);
  boxed.setPixel(3, 3, qRgb(0, 0, 0));
  QImage transparent = colouredFrame(Qt::transparent, {40, 30}, QImage::Format_ARGB32_Premultiplied);
  transparent.setPixel(10, 10, qRgba(0, 0, 0, 255));
  const QString path = folder.filePath("animated.gif");
  ASSERT_TRUE(writeFile(path, encodeFrames("image/gif", {boxed, transparent}, 3, {0.05, 0.2})));

  const QString info = QString::fromUtf8(runToolOrFail("gifsicle", {"--info", path}));
  EXPECT_TRUE(info.contains("loop count 3")) << info.toStdString();
  EXPECT_TRUE(info.contains("delay 0.05s")) << info.toStdString();
  EXPECT_TRUE(info.contains("delay 0.20s")) << info.toStdString();
  EXPECT_FALSE(info.contains("comment")) << info.toStdString();
  EXPECT_TRUE(info.contains("disposal background")) << info.toStdString();

  const auto animation = GifInfo::readFile(path);
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->loopCount, 3);
  EXPECT_EQ(animation->frameDelays, (std::vector<double>{0.05, 0.2}));

  QImageReader reader(path);
  const QImage first = reader.read();
  EXPECT_EQ(first.pixel(3, 3), qRgb(0, 0, 0));
  EXPECT_EQ(first.pixel(20, 20), qRgb(30, 140, 220));
  const QImage second = reader.read();
  EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
  EXPECT_EQ(second.pixel(10, 10), qRgb(0, 0, 0));
}

// Text keys and an Adobe RGB colour space are set on the image. exiftool may then report only the
// groups in allowed. Any embedded text, profile or metadata block would show up as an extra group
// and fail the check.
TEST(EncodeImageWriter, TextKeysAndColourSpaceNeverReachPngOrJpeg) {
  QTemporaryDir folder;
  QImage tagged = colouredFrame(QColor(90, 160, 60));
  tagged.setText("Comment", "IT60 X054 2811 1010 0000 0123 456");
  tagged.setText("Author", "Mario Rossi");
  tagged.setColorSpace(QColorSpace::AdobeRgb);
  const QSet<QString> allowed{"System", "File", "ExifTool", "Composite", "JFIF", "PNG", "PNG-pHYs"};
  for (const char* type : {"image/png", "image/jpeg"}) {
    const QByteArray bytes = ImageWriter::encode(tagged, type);
    EXPECT_FALSE(bytes.contains("IT60")) << type;
    const QString path = folder.filePath(type == QStringLiteral("image/png") ? "copy.png" : "copy.jpg");
    ASSERT_TRUE(writeFile(path, bytes));
    const QString listing = QString::fromUtf8(runToolOrFail("exiftool", {"-a", "-G1", "-s", path}));
    const QRegularExpression group(QStringLiteral("^\\[([^\\]]+)\\]"), QRegularExpression::MultilineOption);
    for (auto match = group.globalMatch(listing); match.hasNext();) {
      const QString name = match.next().captured(1);
      EXPECT_TRUE(allowed.contains(name)) << type << ": group " << name.toStdString();
    }
  }
}

// JPEG and BMP have no alpha, so transparent pixels are flattened onto white. PNG keeps the pixel
// fully transparent.
TEST(EncodeImageWriter, JpegAndBmpPutTransparencyOnWhite) {
  const QImage transparent = colouredFrame(Qt::transparent, {8, 8}, QImage::Format_ARGB32_Premultiplied);
  for (const auto& [type, format] : {std::pair{"image/jpeg", "jpeg"}, std::pair{"image/bmp", "bmp"}}) {
    const QImage decoded = QImage::fromData(ImageWriter::encode(transparent, type), format);
    ASSERT_FALSE(decoded.isNull()) << type;
    EXPECT_FALSE(decoded.hasAlphaChannel()) << type;
    EXPECT_EQ(QColor(decoded.pixel(4, 4)), QColor(Qt::white)) << type;
  }
  const QImage png = QImage::fromData(ImageWriter::encode(transparent, "image/png"), "png");
  EXPECT_EQ(qAlpha(png.pixel(4, 4)), 0);
}

// Four misuses must each throw ImageEncodingError: finishing with no frames, adding a second frame
// to single-frame JPEG, adding a null image, and constructing a writer for a non-image type.
TEST(EncodeImageWriter, MisuseThrows) {
  ImageWriter png("image/png", {});
  EXPECT_THROW(png.finish(), ImageEncodingError);
  ImageWriter single("image/jpeg", {90, {}});
  single.addFrame(colouredFrame(Qt::red));
  EXPECT_THROW(single.addFrame(colouredFrame(Qt::red)), ImageEncodingError);
  EXPECT_THROW(single.addFrame(QImage()), ImageEncodingError);
  EXPECT_THROW(ImageWriter("application/pdf", {}), ImageEncodingError);
}

}  // namespace
}  // namespace velquin
