// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ImageDensity.h"

#include <QFile>
#include <QtEndian>
#include <tiffio.h>

#include <cmath>
#include <memory>

namespace velquin::ImageDensity {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Eight bytes, leaving out the literal's terminating NUL.
constexpr qint64 kPngSignatureBytes = 8;
// SOI, the APP0 marker and length, "JFIF\0", the version: the units follow.
constexpr qsizetype kJfifUnits = 13;
// Offset of the BMP info header's horizontal pixels per metre, after the 14-byte file header. The
// vertical value follows at 42.
constexpr qsizetype kBmpPixelsPerMetre = 38;

std::optional<QSize> positive(double across, double down) {
  // Written as negated comparisons so that NaN is refused. Values from 1 to 1e7 dots per metre
  // keep lround within int.
  if (!(across >= 1) || !(down >= 1) || across > 1e7 || down > 1e7) return std::nullopt;
  return QSize(static_cast<int>(std::lround(across)), static_cast<int>(std::lround(down)));
}

// The chunks before the image data; pHYs must come before them.
std::optional<QSize> pngDensity(QFile& file) {
  // Consumes the signature that declared() only peeked at.
  if (file.read(kPngSignatureBytes) != QByteArray(kPngSignature, kPngSignatureBytes)) return std::nullopt;
  while (true) {
    const QByteArray head = file.read(8);
    if (head.size() != 8) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    const QByteArray type = head.mid(4);
    if (type == "IDAT" || type == "IEND") return std::nullopt;
    // pHYs data is X and Y pixels per unit, then a unit byte. 1 means metre; 0 means an aspect
    // ratio only, which gives nothing.
    if (type == "pHYs" && length == 9) {
      const QByteArray data = file.read(9);
      if (data.size() != 9 || data[8] != 1) return std::nullopt;
      return positive(qFromBigEndian<quint32>(data.constData()), qFromBigEndian<quint32>(data.constData() + 4));
    }
    // Skips the chunk's data and four-byte CRC.
    if (!file.seek(file.pos() + static_cast<qint64>(length) + 4)) return std::nullopt;
  }
}

bool hasJfifHeader(const QByteArray& bytes) {
  // The APP0 segment's two length bytes sit at offsets 4 and 5, so the identifier starts at 6.
  return bytes.size() >= kJfifUnits + 5 && bytes.startsWith("\xFF\xD8\xFF\xE0") &&
         bytes.mid(6, 5) == QByteArray("JFIF\0", 5);
}

std::optional<QSize> jpegDensity(QFile& file) {
  const QByteArray head = file.read(kJfifUnits + 5);
  if (!hasJfifHeader(head)) return std::nullopt;
  // Unit 1 is dots per inch and 2 dots per centimetre; 0 is an aspect ratio only. 72 dpi gives 72
  // / 0.0254 = 2834.6, so 2835.
  const auto units = static_cast<unsigned char>(head[kJfifUnits]);
  const double across = qFromBigEndian<quint16>(head.constData() + kJfifUnits + 1);
  const double down = qFromBigEndian<quint16>(head.constData() + kJfifUnits + 3);
  if (units == 1) return positive(across / kMetresPerInch, down / kMetresPerInch);
  if (units == 2) return positive(across * 100, down * 100);
  return std::nullopt;
}

bool isBmp(const QByteArray& bytes) { return bytes.size() >= kBmpPixelsPerMetre + 8 && bytes.startsWith("BM"); }

std::optional<QSize> bmpDensity(QFile& file) {
  const QByteArray head = file.read(kBmpPixelsPerMetre + 8);
  if (!isBmp(head)) return std::nullopt;
  // These fields are signed, so a negative value fails positive() and gives nothing.
  return positive(qFromLittleEndian<qint32>(head.constData() + kBmpPixelsPerMetre),
                  qFromLittleEndian<qint32>(head.constData() + kBmpPixelsPerMetre + 4));
}

// Swallows libtiff's messages while the file is opened. The previous handlers are restored right
// after, since they are process-wide.
void silent(const char*, const char*, va_list) {}

std::optional<QSize> tiffDensity(const QString& path) {
  const TIFFErrorHandler errors = TIFFSetErrorHandler(&silent);
  const TIFFErrorHandler warnings = TIFFSetWarningHandler(&silent);
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"), &TIFFClose);
  TIFFSetErrorHandler(errors);
  TIFFSetWarningHandler(warnings);
  if (!tiff) return std::nullopt;
  float across = 0;
  float down = 0;
  // TIFFGetFieldDefaulted supplies libtiff's default unit when the tag is absent.
  std::uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &across) != 1 ||
      TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &down) != 1) {
    return std::nullopt;
  }
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
  // 300 dots per inch gives 300 / 0.0254 = 11811 dots per metre.
  if (unit == RESUNIT_INCH) return positive(across / kMetresPerInch, down / kMetresPerInch);
  if (unit == RESUNIT_CENTIMETER) return positive(across * 100.0, down * 100.0);
  return std::nullopt;
}

}  // namespace

std::optional<QSize> declared(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // peek() leaves the position at 0, so each reader sees the signature itself.
  const QByteArray magic = file.peek(4);
  if (magic.startsWith("\x89PNG")) return pngDensity(file);
  if (magic.startsWith("\xFF\xD8")) return jpegDensity(file);
  if (magic.startsWith("BM")) return bmpDensity(file);
  if (magic.startsWith("II*") || magic.startsWith("MM\0*")) {
    // Closed because libtiff opens the path on its own.
    file.close();
    return tiffDensity(path);
  }
  return std::nullopt;
}

QByteArray withoutDensity(QByteArray bytes, const QString& mimeType) {
  if (mimeType == QLatin1String("image/png")) {
    if (!bytes.startsWith(QByteArray(kPngSignature, kPngSignatureBytes))) return bytes;
    // Each chunk is 12 bytes of length, type and CRC, plus its data.
    for (qsizetype at = kPngSignatureBytes; at + 12 <= bytes.size();) {
      const qsizetype chunk = 12 + static_cast<qsizetype>(qFromBigEndian<quint32>(bytes.constData() + at));
      // A length reaching past the end leaves the bytes unchanged.
      if (chunk > bytes.size() - at) return bytes;
      // Removes the first pHYs chunk before image data from this copy of the bytes.
      if (bytes.mid(at + 4, 4) == "pHYs") return bytes.remove(at, chunk);
      if (bytes.mid(at + 4, 4) == "IDAT") return bytes;
      at += chunk;
    }
    return bytes;
  }
  if (mimeType == QLatin1String("image/jpeg") && hasJfifHeader(bytes)) {
    // Unit 0 (aspect only), then a 1:1 density.
    static constexpr char kNoUnitSquare[] = {0, 0, 1, 0, 1};
    bytes.replace(kJfifUnits, 5, kNoUnitSquare, 5);
    return bytes;
  }
  if (mimeType == QLatin1String("image/bmp") && isBmp(bytes)) {
    // Zeroes both the horizontal and vertical pixels per metre.
    bytes.replace(kBmpPixelsPerMetre, 8, QByteArray(8, '\0'));
  }
  return bytes;
}

}  // namespace velquin::ImageDensity
