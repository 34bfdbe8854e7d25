// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ApngInfo.h"

#include <QFile>
#include <cstdint>
#include <limits>

namespace velquin::ApngInfo {

namespace {

// Reads four bytes as an unsigned big-endian integer, the byte order of PNG chunk lengths and
// fields: bytes 00 00 01 00 give 256.
std::uint32_t bigEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

std::optional<int> frameCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.read(8) != QByteArray("\x89PNG\r\n\x1A\n", 8)) return std::nullopt;
  while (true) {
    const QByteArray header = file.read(8);
    if (header.size() != 8) return std::nullopt;
    const std::uint32_t length = bigEndian32(header.constData());
    const QByteArray type = header.mid(4, 4);
    // An acTL chunk must come before the first IDAT, so reaching image data or the end means the
    // PNG is not animated.
    if (type == "IDAT" || type == "IEND") return std::nullopt;
    if (type == "acTL") {
      if (length < 8) return std::nullopt;
      const QByteArray data = file.read(4);
      if (data.size() != 4) return std::nullopt;
      const std::uint32_t frames = bigEndian32(data.constData());
      if (frames == 0 || frames > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
      }
      return static_cast<int>(frames);
    }
    // Skips the chunk's data and its four-byte CRC. The length is widened to qint64 first, so a
    // length near 2^32 cannot wrap.
    if (!file.seek(file.pos() + qint64{length} + 4)) return std::nullopt;
    // A seek past the end can succeed, so the position is checked against the size to stop on a
    // length that overshoots the file.
    if (file.pos() > file.size()) return std::nullopt;
  }
}

}  // namespace velquin::ApngInfo
