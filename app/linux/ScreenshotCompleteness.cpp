// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/ScreenshotCompleteness.h"

#include <QFile>
#include <QImageReader>

#include "app/core/PathText.h"
#include "library/documents/QtFileName.h"
#include "library/images/ImageLimits.h"

namespace velquin {
namespace {

// 256 << 20 is 268,435,456 bytes, or 256 MiB. A larger file is rejected before anything is read.
constexpr qint64 maximumBytes = qint64(256) << 20;
constexpr unsigned char markerByte = 0xFF;
constexpr unsigned char startOfImage = 0xD8;
constexpr unsigned char endOfImage = 0xD9;
constexpr unsigned char startOfScan = 0xDA;

unsigned char byteAt(const QByteArray& bytes, qsizetype at) {
  return static_cast<unsigned char>(bytes[at]);
}

bool isStandalone(unsigned char marker) {
  // These markers carry no length field. Only their two bytes are skipped.
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The position just past the entropy-coded data starting at `at`: the first FF
// that begins a marker other than a stuffed zero or a restart marker; -1 when the
// bytes end first.
qsizetype endOfEntropyData(const QByteArray& bytes, qsizetype at) {
  while (at + 1 < bytes.size()) {
    if (byteAt(bytes, at) != markerByte) {
      ++at;
      continue;
    }
    const unsigned char next = byteAt(bytes, at + 1);
    // FF FF advances by one only, so the second FF is examined again as a possible marker start.
    // For FF FF D9, the position ends on the second FF and the end marker is found.
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == markerByte) {
      at += next == markerByte ? 1 : 2;
      continue;
    }
    // This returns the position of the FF itself, so the caller reads the marker from there.
    return at;
  }
  return -1;
}

// Reads `file` from its start to its end as an image.
bool decodesInFull(QFile& file) {
  ensureDecoderLimits();
  // The caller may already have read the file to its end. Decoding starts from byte 0 again.
  if (!file.seek(0)) return false;
  QImageReader reader(&file);
  const QSize size = reader.size();
  // The product is taken in 64 bits. 70000 × 70000 = 4.9e9 would overflow int. An unreadable size
  // skips this check and leaves the verdict to read().
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxFramePixels) return false;
  const QImage image = reader.read();
  // A non-null image is still rejected when the reader's error is anything but UnknownError.
  return !image.isNull() && reader.error() == QImageReader::UnknownError;
}

// The last chunk of a PNG: length 0, "IEND", CRC.
bool pngReachesEnd(QFile& file) {
  const qint64 size = file.size();
  // The last 12 bytes are the 4-byte zero length, the 4-byte type "IEND" and the 4-byte CRC. Only
  // the first 8 of them are compared, and the CRC is not checked. A 1000-byte file is read from
  // offset 988.
  if (size < 12 || !file.seek(size - 12)) return false;
  return file.read(8) == QByteArray("\0\0\0\0IEND", 8);
}

bool isJpegName(const std::filesystem::path& file) {
  const QString extension = pathText(file.extension()).toLower();
  return extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg");
}

}  // namespace

bool jpegReachesEnd(const QByteArray& bytes) {
  if (bytes.size() < 4 || byteAt(bytes, 0) != markerByte || byteAt(bytes, 1) != startOfImage) {
    return false;
  }
  qsizetype at = 2;
  bool scanned = false;
  while (at + 1 < bytes.size()) {
    // A segment or scan must end exactly where a marker begins. Any other byte means the structure
    // is broken.
    if (byteAt(bytes, at) != markerByte) return false;
    const unsigned char marker = byteAt(bytes, at + 1);
    if (marker == markerByte) {
      ++at;
      continue;
    }
    // An end marker reached before any scan, as in an empty FF D8 FF D9, is not a complete image.
    if (marker == endOfImage) return scanned;
    if (isStandalone(marker)) {
      at += 2;
      continue;
    }
    if (at + 3 >= bytes.size()) return false;
    // The length counts its own two bytes. For FF E0 00 10 the length is 16, so the position moves
    // from 2 to 20.
    const qsizetype length = (qsizetype(byteAt(bytes, at + 2)) << 8) | byteAt(bytes, at + 3);
    if (length < 2) return false;
    at += 2 + length;
    if (marker == startOfScan) {
      scanned = true;
      at = endOfEntropyData(bytes, at);
      if (at < 0) return false;
    }
  }
  // The bytes ran out before an end marker, so the file was cut short.
  return false;
}

bool isCompleteScreenshot(const std::filesystem::path& file) {
  const QtFileName name(file);
  QFile in(name.text());
  if (!in.open(QIODevice::ReadOnly) || in.size() > maximumBytes) return false;
  // readAll() leaves the file at its end. decodesInFull seeks back to the start.
  if (isJpegName(file)) return jpegReachesEnd(in.readAll()) && decodesInFull(in);
  if (pathText(file.extension()).toLower() == QLatin1String(".png") && !pngReachesEnd(in)) {
    return false;
  }
  return decodesInFull(in);
}

}  // namespace velquin
