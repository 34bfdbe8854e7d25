// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/PngMetadataStripper.h"

#include <cstdint>

namespace velquin::PNGMetadataStripper {

namespace {

// The eight signature bytes every PNG starts with; strip() compares the input against them and
// writes them back first.
constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

const std::set<std::string>& keptChunks() {
  static const std::set<std::string> chunks{"IHDR", "PLTE", "tRNS", "sRGB", "iCCP", "gAMA",
                                            "cHRM", "sBIT", "pHYs", "IDAT", "IEND"};
  return chunks;
}

QByteArray strip(const QByteArray& png) {
  const auto size = static_cast<qsizetype>(png.size());
  if (size <= 8 || !png.startsWith(QByteArray::fromRawData(kSignature, 8))) return png;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.constData());

  QByteArray output;
  output.reserve(size);
  output.append(kSignature, 8);
  qsizetype position = 8;
  // Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, so 12 bytes is the
  // smallest chunk; trailing bytes shorter than that end the loop without being copied.
  while (size >= position + 12) {
    // Example: a length of 13 read at position 8 gives end 8 + 12 + 13 = 33, where the next
    // chunk's length starts.
    const qsizetype end = position + 12 + qsizetype{readBigEndian32(bytes + position)};
    if (end > size) return png;
    std::string type(png.constData() + position + 4, 4);
    for (unsigned char character : type) {
      // A type byte above 127 means the chunk structure cannot be followed, so the input is
      // returned as it came.
      if (character > 127) return png;
    }
    if (keptChunks().contains(type)) output.append(png.constData() + position, end - position);
    if (type == "IEND") return output;
    position = end;
  }
  return output;
}

}  // namespace velquin::PNGMetadataStripper
