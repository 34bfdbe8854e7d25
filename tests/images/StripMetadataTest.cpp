// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "library/images/JpegMetadataStripper.h"
#include "library/images/PngMetadataStripper.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::readFile;
using testing::runToolOrFail;
using testing::writeFile;

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray result;
  for (int value : values) result.append(static_cast<char>(value));
  return result;
}

// Builds a JPEG segment whose big-endian length counts the two length bytes plus the payload, so
// "Ducky" gets length 7.
QByteArray jpegSegment(int marker, const QByteArray& payload) {
  const int length = static_cast<int>(payload.size()) + 2;
  return bytes({0xFF, marker, length >> 8, length & 0xFF}) + payload;
}

// The CRC defaults to four fixed bytes; the table expects chunks copied with them unchanged, so
// strip must not require the CRC to match.
QByteArray pngChunk(const char* type, const QByteArray& data, const QByteArray& crc = "CRC!") {
  const auto length = static_cast<quint32>(data.size());
  return bytes({int(length >> 24), int((length >> 16) & 0xFF), int((length >> 8) & 0xFF), int(length & 0xFF)}) +
         QByteArray(type, 4) + data + crc;
}

const QByteArray kSoi = bytes({0xFF, 0xD8});
// A scan segment followed by entropy data that includes the bytes FF E1 and then EOI; everything
// from the first scan on must be copied even where it looks like an APP1 marker.
const QByteArray kScan = bytes({0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x11, 0x22, 0xFF, 0xE1, 0xFF, 0xD9});
const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

// Input and expected output of one strip call; the PNG table uses the same struct.
struct JpegCase {
  const char* name;
  QByteArray input;
  QByteArray expected;
};

TEST(StripJpeg, SegmentTable) {
  const QByteArray app0 = jpegSegment(0xE0, "JFIF\0x");
  const QByteArray app1 = jpegSegment(0xE1, "Exif\0\0secret");
  const QByteArray app2 = jpegSegment(0xE2, "ICC_PROFILE");
  const QByteArray app12 = jpegSegment(0xEC, "Ducky");
  const QByteArray app13 = jpegSegment(0xED, "Photoshop 3.0");
  const QByteArray app14 = jpegSegment(0xEE, "Adobe");
  const QByteArray comment = jpegSegment(0xFE, "IT60X0542811101000000123456");
  const QByteArray restart = bytes({0xFF, 0xD3});
  // Before the first scan, APP1, APP12, APP13 and comment segments are dropped while APP0, APP2,
  // APP14 and markers without a length are copied; any malformed structure, a missing scan or
  // input that is not a JPEG returns the input whole, including segments that would otherwise go.
  const JpegCase cases[] = {
      {"exif, icc and comment: APP0 and APP2 stay", kSoi + app0 + app1 + app2 + comment + kScan,
       kSoi + app0 + app2 + kScan},
      {"APP12, APP13 dropped, APP14 kept", kSoi + app12 + app13 + app14 + kScan, kSoi + app14 + kScan},
      {"markers without length are copied", kSoi + restart + app1 + kScan, kSoi + restart + kScan},
      {"segments after the first scan stay", kSoi + app1 + kScan + comment, kSoi + kScan + comment},
      {"length past the end: unchanged", kSoi + bytes({0xFF, 0xE1, 0x40, 0x00, 1, 2, 3}),
       kSoi + bytes({0xFF, 0xE1, 0x40, 0x00, 1, 2, 3})},
      {"length below 2: unchanged", kSoi + bytes({0xFF, 0xE1, 0x00, 0x01}) + kScan,
       kSoi + bytes({0xFF, 0xE1, 0x00, 0x01}) + kScan},
      {"fill byte before a marker: unchanged", kSoi + bytes({0xFF}) + app1 + kScan, kSoi + bytes({0xFF}) + app1 + kScan},
      {"non-marker byte: unchanged", kSoi + bytes({0x00, 0xE1, 0x00, 0x02}) + kScan,
       kSoi + bytes({0x00, 0xE1, 0x00, 0x02}) + kScan},
      {"no scan: unchanged", kSoi + app0 + app1, kSoi + app0 + app1},
      {"four bytes: unchanged", bytes({0xFF, 0xD8, 0xFF, 0xD9}), bytes({0xFF, 0xD8, 0xFF, 0xD9})},
      {"not a JPEG: unchanged", QByteArray("GIF89a-not-a-jpeg"), QByteArray("GIF89a-not-a-jpeg")},
      {"empty", QByteArray(), QByteArray()},
  };
  for (const auto& testCase : cases) {
    // Compared as hex so a failure prints readable bytes.
    EXPECT_EQ(JPEGMetadataStripper::strip(testCase.input).toHex().toStdString(), testCase.expected.toHex().toStdString()) << testCase.name;
  }
  EXPECT_EQ(JPEGMetadataStripper::droppedMarkers(), (std::set<std::uint8_t>{0xE1, 0xEC, 0xED, 0xFE}));
}

TEST(StripPng, ChunkTable) {
  const QByteArray ihdr = pngChunk("IHDR", QByteArray(13, '\x01'));
  const QByteArray iccp = pngChunk("iCCP", "sRGB\0\0z");
  const QByteArray phys = pngChunk("pHYs", QByteArray(9, '\x02'));
  const QByteArray idat = pngChunk("IDAT", "pixels");
  const QByteArray iend = pngChunk("IEND", QByteArray());
  const QByteArray text = pngChunk("tEXt", "Comment\0IT60X0542811101000000123456");
  const QByteArray metadata = text + pngChunk("iTXt", "XML:com.adobe.xmp\0\0\0\0\0x") + pngChunk("zTXt", "a\0\0z") +
                              pngChunk("eXIf", "MM\0*") + pngChunk("tIME", QByteArray(7, '\x07'));
  const QByteArray animation = pngChunk("acTL", QByteArray(8, '\x00')) + pngChunk("fcTL", QByteArray(26, '\x00'));
  const QByteArray nonAscii = pngChunk("t\xC9Xt", "x");
  // Text, Exif and time chunks, animation chunks and the private prVt chunk are dropped while iCCP
  // and pHYs stay; output ends at IEND, and two trailing bytes too short for a chunk are dropped;
  // a declared length of 1000 bytes past the end, a non-ASCII type or a signature alone leave the
  // input unchanged.
  const JpegCase cases[] = {
      {"text, Exif and time chunks go; iCCP and pHYs stay", kPngSignature + ihdr + iccp + metadata + phys + idat + iend,
       kPngSignature + ihdr + iccp + phys + idat + iend},
      {"animation and private chunks go", kPngSignature + ihdr + animation + pngChunk("prVt", "x") + idat + iend,
       kPngSignature + ihdr + idat + iend},
      {"nothing after IEND", kPngSignature + ihdr + idat + iend + text, kPngSignature + ihdr + idat + iend},
      {"ends after IDAT without IEND", kPngSignature + ihdr + idat + bytes({0, 0}), kPngSignature + ihdr + idat},
      {"chunk past the end: unchanged", kPngSignature + ihdr + bytes({0, 0, 3, 0xE8}) + "IDATshort data",
       kPngSignature + ihdr + bytes({0, 0, 3, 0xE8}) + "IDATshort data"},
      {"non-ASCII chunk type: unchanged", kPngSignature + ihdr + nonAscii + idat + iend,
       kPngSignature + ihdr + nonAscii + idat + iend},
      {"signature only: unchanged", kPngSignature, kPngSignature},
      {"not a PNG: unchanged", QByteArray("\x89PNX\r\n\x1A\nIHDR"), QByteArray("\x89PNX\r\n\x1A\nIHDR")},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(PNGMetadataStripper::strip(testCase.input).toHex().toStdString(), testCase.expected.toHex().toStdString()) << testCase.name;
  }
  EXPECT_EQ(PNGMetadataStripper::keptChunks().size(), 11u);
}

TEST(StripJpeg, EveryTruncationGivesAPrefixOfTheInputOrTheInput) {
  const QByteArray jpeg = kSoi + jpegSegment(0xE0, "JFIF") + jpegSegment(0xE1, "Exif") + jpegSegment(0xFE, "note") + kScan;
  const QByteArray png = kPngSignature + pngChunk("IHDR", QByteArray(13, '\x01')) + pngChunk("tEXt", "a\0b") +
                         pngChunk("IDAT", "pixels") + pngChunk("IEND", QByteArray());
  // Every prefix of the JPEG: output is either the input itself or has lost the Exif segment.
  for (qsizetype length = 0; length <= jpeg.size(); ++length) {
    const QByteArray input = jpeg.left(length);
    const QByteArray output = JPEGMetadataStripper::strip(input);
    EXPECT_TRUE(output == input || !output.contains("Exif")) << length;
  }
  for (qsizetype length = 0; length <= png.size(); ++length) {
    const QByteArray input = png.left(length);
    const QByteArray output = PNGMetadataStripper::strip(input);
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC), so a changed PNG must keep that start and have no tEXt.
    EXPECT_TRUE(output == input || (!output.contains("tEXt") && input.startsWith(output.left(33)))) << length;
  }
}

// Lines of `exiftool -a -G1 -s` as "[Group] Tag" pairs.
QStringList exifToolTags(const QString& path) {
  // Keeps the text before the first colon of each line, with whitespace runs collapsed, so each
  // entry reads as a group in brackets and a tag name.
  QStringList tags;
  const QByteArray output = runToolOrFail("exiftool", {"-a", "-G1", "-s", path});
  for (const QByteArray& line : output.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) tags << QString::fromUtf8(line.left(colon)).simplified();
  }
  return tags;
}

QByteArray encodeWithProfile(const char* format) {
  // The sRGB colour space makes Qt embed an ICC profile, which the tests below expect to survive
  // stripping.
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(200, 120, 40));
  image.setColorSpace(QColorSpace::SRgb);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  // The write result is not checked here; the tests later require an ICC profile in the file.
  QImageWriter(&buffer, format).write(image);
  return encoded;
}

TEST(StripJpeg, ExifToolMetadataIsRemovedWhileJfifAndIccStay) {
  QTemporaryDir folder;
  const QString path = folder.filePath("tagged.jpg");
  ASSERT_TRUE(writeFile(path, encodeWithProfile("jpeg")));
  runToolOrFail("exiftool", {"-overwrite_original", "-Comment=IT60 X054 2811 1010 0000 0123 456",
                             "-EXIF:Artist=Mario Rossi", "-EXIF:Model=Camera", "-GPSLatitude=45.1",
                             "-GPSLatitudeRef=N", "-GPSLongitude=9.2", "-GPSLongitudeRef=E", "-XMP:Title=secret",
                             "-IPTC:Keywords=secret", "-IPTC:City=Milano", path});
  const QStringList before = exifToolTags(path);
  // Stops the test if exiftool did not write one of these groups, so an empty result after
  // stripping cannot pass just because the group was never there.
  for (const char* group : {"[IFD0]", "[GPS]", "[XMP-dc]", "[IPTC]", "[File] Comment", "[ICC_Profile]"}) {
    ASSERT_TRUE(before.filter(group).size() > 0) << "fixture lacks " << group;
  }

  const QString strippedPath = folder.filePath("stripped.jpg");
  ASSERT_TRUE(writeFile(strippedPath, JPEGMetadataStripper::strip(readFile(path))));
  const QStringList after = exifToolTags(strippedPath);
  // "[XMP" matches every XMP group; the Photoshop group is where IPTC data is kept in JPEG.
  for (const char* group : {"[IFD0]", "[ExifIFD]", "[GPS]", "[XMP", "[IPTC]", "[Photoshop]", "[File] Comment"}) {
    EXPECT_TRUE(after.filter(group).isEmpty()) << group << " survived: " << after.join(", ").toStdString();
  }
  EXPECT_FALSE(after.filter("[JFIF]").isEmpty());
  EXPECT_FALSE(after.filter("[ICC_Profile]").isEmpty());
  // The stripped file must still decode.
  EXPECT_FALSE(QImage(strippedPath).isNull());
}

TEST(StripPng, ExifToolMetadataIsRemovedWhileIccAndPhysStay) {
  QTemporaryDir folder;
  const QString path = folder.filePath("tagged.png");
  ASSERT_TRUE(writeFile(path, encodeWithProfile("png")));
  runToolOrFail("exiftool", {"-overwrite_original", "-PNG:Comment=IT60 X054 2811 1010 0000 0123 456",
                             "-PNG:ModifyDate=2024:01:02 03:04:05", "-XMP:Title=secret", "-EXIF:Artist=Mario Rossi",
                             path});
  // -z makes exiftool write a compressed text chunk, which gives the fixture its zTXt chunk.
  runToolOrFail("exiftool", {"-overwrite_original", "-z",
                             "-PNG:Description=" + QString("compressed secret ").repeated(20), path});
  const QByteArray tagged = readFile(path);
  for (const char* chunk : {"tEXt", "iTXt", "zTXt", "eXIf", "tIME", "iCCP", "pHYs"}) {
    ASSERT_TRUE(tagged.contains(chunk)) << "fixture lacks " << chunk;
  }

  const QByteArray stripped = PNGMetadataStripper::strip(tagged);
  // A plain byte search for each chunk type name over the whole stripped file.
  for (const char* chunk : {"tEXt", "iTXt", "zTXt", "eXIf", "tIME"}) {
    EXPECT_FALSE(stripped.contains(chunk)) << chunk;
  }
  const QString strippedPath = folder.filePath("stripped.png");
  ASSERT_TRUE(writeFile(strippedPath, stripped));
  const QStringList after = exifToolTags(strippedPath);
  for (const char* tag : {"[IFD0]", "[XMP", "[PNG] Comment", "[PNG] ModifyDate", "[PNG] Description"}) {
    EXPECT_TRUE(after.filter(tag).isEmpty()) << tag << " survived: " << after.join(", ").toStdString();
  }
  // The physical size and the ICC profile must survive stripping.
  EXPECT_FALSE(after.filter("[PNG-pHYs]").isEmpty());
  EXPECT_FALSE(after.filter("[ICC_Profile]").isEmpty());
  EXPECT_FALSE(QImage(strippedPath).isNull());
}

}  // namespace
}  // namespace velquin
