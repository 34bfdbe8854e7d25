// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/linux/ScreenshotCompleteness.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

QImage noisyImage() {
  // Random opaque pixels compress poorly, so the encoded file is long and offers many cut points.
  // The fixed seed makes every run produce the same bytes.
  QImage image(160, 120, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
  }
  return image;
}

QByteArray encoded(const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Progressive scanning stays off unless asked for, so the default case is a baseline JPEG.
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(noisyImage()));
  return bytes;
}

// The JPEG with an APP1 segment right after its start marker that holds a whole
// small JPEG, end marker included, as an embedded thumbnail does.
QByteArray withEmbeddedThumbnail(const QByteArray& jpeg) {
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::red);
  QByteArray thumbnail;
  QBuffer buffer(&thumbnail);
  buffer.open(QIODevice::WriteOnly);
  small.save(&buffer, "JPEG");
  // The six-byte Exif header comes first, followed by the thumbnail whole, including its own end
  // marker.
  const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
  // The segment length counts the payload plus its own two length bytes. For example, a 300-byte
  // payload gives 302, which is written high byte first as 0x01 0x2E.
  const qsizetype length = payload.size() + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
  // The first two bytes are the start marker. The segment goes right after them, and the rest of
  // the JPEG follows unchanged.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(JpegReachesEnd, EveryCutBeforeTheEndMarkerIsIncomplete) {
  struct Case {
    std::string name;
    QByteArray bytes;
  };
  const QByteArray baseline = encoded("JPEG");
  const Case cases[] = {
      {"baseline", baseline},
      {"progressive", encoded("JPEG", true)},
      {"embedded thumbnail", withEmbeddedThumbnail(baseline)},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_TRUE(jpegReachesEnd(item.bytes));
    // Trailing zero bytes after the end marker still count as complete.
    EXPECT_TRUE(jpegReachesEnd(item.bytes + QByteArray(16, '\0')));
    int completeCuts = 0;
    // Every prefix is checked, from empty up to one byte short. For the thumbnail case this
    // includes cuts just after the embedded end marker, which must not pass as the end of the
    // file.
    for (qsizetype cut = 0; cut < item.bytes.size(); ++cut) {
      if (jpegReachesEnd(item.bytes.left(cut))) ++completeCuts;
    }
    EXPECT_EQ(completeCuts, 0);
  }
}

TEST(JpegReachesEnd, WhatIsNoJpegIsIncomplete) {
  // Empty input, bare markers, a file that only starts like a JPEG, and a PNG must all read as
  // incomplete.
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("\xFF\xD8\xFF\xD9", 4),
      QByteArray("\xFF\xD8\xFF\xE0 not a JPEG"),
      encoded("PNG"),
  };
  // The hex of the first eight bytes identifies the failing case.
  for (const QByteArray& bytes : cases) EXPECT_FALSE(jpegReachesEnd(bytes)) << bytes.left(8).toHex().toStdString();
}

TEST(IsCompleteScreenshot, OnlyAWholeFileOfItsKindIsComplete) {
  test::ensureGuiApplication();
  QTemporaryDir folder;
  struct Case {
    std::string name;
    QByteArray bytes;
    bool complete;
  };
  const QByteArray jpeg = encoded("JPEG");
  const QByteArray png = encoded("PNG");
  // The kind comes from the extension: a whole PNG named .jpg is incomplete. The JPEG cut by its
  // last two bytes, its end marker, is incomplete as well.
  const Case cases[] = {
      {"shot.jpg", jpeg, true},
      {"half.jpg", jpeg.left(jpeg.size() / 2), false},
      {"nearly.jpeg", jpeg.left(jpeg.size() - 2), false},
      {"shot.png", png, true},
      {"half.png", png.left(png.size() / 2), false},
      {"png-named.jpg", png, false},
      {"empty.png", QByteArray(), false},
      // Names that are not valid UTF-8 are read by their bytes.
      {"caf\xE9.png", png, true},
      {"caf\xE9.jpg", jpeg, true},
      {"caf\xE9 half.png", png.left(png.size() / 2), false},
  };
  // encodeName yields the folder's raw bytes, so names that are not UTF-8 reach the file system
  // byte for byte.
  const std::filesystem::path base = QFile::encodeName(folder.path()).toStdString();
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const std::filesystem::path file = base / item.name;
    std::ofstream(file, std::ios::binary).write(item.bytes.constData(), item.bytes.size());
    // Confirms that every byte of the case was written before the file is judged.
    ASSERT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(item.bytes.size()));
    EXPECT_EQ(isCompleteScreenshot(file), item.complete);
  }
  // A file that does not exist is never complete.
  EXPECT_FALSE(isCompleteScreenshot(QFile::encodeName(folder.filePath("missing.png")).toStdString()));
}

}  // namespace
}  // namespace velquin
