// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/images/JpegEncoder.h"

namespace velquin {
namespace {

// A page-like picture: white paper, dark strokes and a colour band, with a little
// noise so that every block carries detail.
QImage picture(int width, int height, QImage::Format format, int dotsPerMetre) {
  QImage image(width, height, format);
  // A linear congruential generator with a fixed seed, so every run draws the same pixels and the
  // encoders see the same input.
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top four bits give a noise value from 0 to 15.
      const int noise = static_cast<int>(state >> 28);
      // Rows in every third 9-row band carry dark strokes broken at every fourth 5-pixel column;
      // all other rows are near-white paper.
      QColor colour = (y / 9) % 3 == 0 && (x / 5) % 4 != 0 ? QColor(30 + noise, 30, 40) : QColor(250 - noise, 250, 248);
      // The bottom third is replaced by a colour gradient.
      if (y > height * 2 / 3) colour = QColor((x * 7) % 256, (y * 3) % 256, 120 + noise);
      image.setPixelColor(x, y, colour);
    }
  }
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

// Reference bytes from Qt's own JPEG writer at the same quality.
QByteArray qtJpeg(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// The marker bytes (0xFF then the marker) of every segment before the scan.
std::vector<int> markersBeforeScan(const QByteArray& jpeg) {
  std::vector<int> markers;
  // Starts after the two SOI bytes; each segment length is big-endian and counts its own two
  // bytes, so the next marker is at at + 2 + length; the walk stops at SOS (0xDA), at a byte that
  // is not 0xFF or when fewer than four bytes remain.
  int at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const int marker = static_cast<unsigned char>(jpeg[at + 1]);
    markers.push_back(marker);
    if (marker == 0xDA) break;
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
  }
  return markers;
}

TEST(JpegEncoder, GivesQtWritersBytesForEveryDensityQualityAndFormat) {
  struct Case {
    const char* name;
    QImage::Format format;
    int dotsPerMetre;
    int quality;
    int densityUnit;  // 1: per inch, 2: per centimetre
    int density;
  };
  // Densities: 11811 dots per metre is 300 dpi, 10130 is 257.3 and is written as 257, 11800 is
  // exactly 118 per centimetre and so uses unit 2, and 2835 is 72 dpi.
  const std::vector<Case> cases{
      {"300 dpi", QImage::Format_RGB32, 11811, 90, 1, 300},
      {"257.3 dpi", QImage::Format_RGB32, 10130, 90, 1, 257},
      {"118 dots per cm exactly", QImage::Format_RGB32, 11800, 75, 2, 118},
      {"opaque ARGB", QImage::Format_ARGB32, 11811, 90, 1, 300},
      {"RGB888 at 72 dpi", QImage::Format_RGB888, 2835, 100, 1, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = picture(301, 203, c.format, c.dotsPerMetre);
    const QByteArray ours = JpegEncoder::encode(image, c.quality);
    ASSERT_FALSE(ours.isEmpty());
    // The output must match Qt's writer byte for byte, not just decode to the same picture.
    EXPECT_TRUE(ours == qtJpeg(image, c.quality));
    const QImage decoded = QImage::fromData(ours, "jpeg");
    EXPECT_EQ(decoded.size(), image.size());
    // JFIF APP0 layout: the identifier starts at offset 6 after SOI, the marker and the length;
    // byte 13 is the unit and bytes 14 to 17 are the big-endian X and Y densities.
    ASSERT_TRUE(ours.mid(6, 5) == QByteArray("JFIF\0", 5));
    const auto byteAt = [&](int at) { return static_cast<unsigned char>(ours[at]); };
    EXPECT_EQ(byteAt(13), c.densityUnit);
    EXPECT_EQ(byteAt(14) << 8 | byteAt(15), c.density);
    EXPECT_EQ(byteAt(16) << 8 | byteAt(17), c.density);
  }
}

TEST(JpegEncoder, WritesNoTextKeysOrColourProfileAndRefusesWhatItCannotEncode) {
  QImage image = picture(120, 80, QImage::Format_RGB32, 11811);
  // A copy without text or colour space gives the bytes the tagged image must also produce.
  const QImage clean = image.copy();
  image.setText("Author", "Mario Rossi");
  image.setColorSpace(QColorSpace::DisplayP3);
  const QByteArray ours = JpegEncoder::encode(image, 90);
  // Expected segments: APP0, two quantisation tables, the frame header, four Huffman tables and
  // the scan, with no APPn segment for text keys or an ICC profile.
  EXPECT_EQ(markersBeforeScan(ours), (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  EXPECT_FALSE(ours.contains("Mario Rossi"));
  // Equal to the clean copy's encoding, so the P3 colour space is neither embedded nor used to
  // convert pixels.
  EXPECT_TRUE(ours == qtJpeg(clean, 90));

  EXPECT_TRUE(JpegEncoder::encode(QImage(), 90).isEmpty());
  // A null image, and one just wider than the encoder accepts, both give empty output rather than
  // a broken file.
  EXPECT_TRUE(JpegEncoder::encode(QImage(65501, 1, QImage::Format_RGB32), 90).isEmpty());
}

// Rows reported done are never read again: the report scribbles over them, and the
// bytes stay those of the untouched picture, for heights on and off the band.
TEST(JpegEncoder, NeverReadsRowsAgainOnceReportedDone) {
  // Heights that are an exact multiple of kRowBand, that end 37 rows past a band, and a height of
  // 5.
  for (const int height : {JpegEncoder::kRowBand * 3, JpegEncoder::kRowBand * 2 + 37, 5}) {
    SCOPED_TRACE(height);
    const QImage original = picture(173, height, QImage::Format_RGB32, 11811);
    // QImage wraps this vector without copying it, so the callback can overwrite rows the encoder
    // has reported done.
    std::vector<uchar> pixels(original.constBits(), original.constBits() + original.sizeInBytes());
    QImage shared(pixels.data(), original.width(), height, original.bytesPerLine(), QImage::Format_RGB32);
    shared.setDotsPerMeterX(original.dotsPerMeterX());
    shared.setDotsPerMeterY(original.dotsPerMeterY());
    int reported = 0;
    // The callback receives the total rows done so far, which must grow with each call; the
    // finished rows are filled with 0x5A, so any later read of them would change the output.
    const QByteArray ours = JpegEncoder::encode(shared, 90, [&](int rows) {
      EXPECT_GT(rows, reported);
      std::fill(pixels.begin(), pixels.begin() + rows * original.bytesPerLine(), uchar(0x5A));
      reported = rows;
    });
    // The last report must cover every row.
    EXPECT_EQ(reported, height);
    EXPECT_TRUE(ours == JpegEncoder::encode(original, 90));
  }
}

}  // namespace
}  // namespace velquin
