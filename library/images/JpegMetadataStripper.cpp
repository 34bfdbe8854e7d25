// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/JpegMetadataStripper.h"

namespace velquin::JPEGMetadataStripper {

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;

bool isStandaloneMarker(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

const std::set<std::uint8_t>& droppedMarkers() {
  static const std::set<std::uint8_t> markers{0xE1, 0xEC, 0xED, 0xFE};
  return markers;
}

// Walks the segments between SOI and start of scan, dropping those whose marker is in
// droppedMarkers. Anything malformed returns the input unchanged.
QByteArray strip(const QByteArray& jpeg) {
  const auto size = static_cast<qsizetype>(jpeg.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
  if (size <= 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return jpeg;

  QByteArray output;
  output.reserve(size);
  output.append(jpeg.constData(), 2);
  qsizetype position = 2;
  // Four bytes are needed for a marker and its length. Running out before start of scan returns
  // the input.
  while (size >= position + 4) {
    if (bytes[position] != 0xFF) return jpeg;
    const std::uint8_t marker = bytes[position + 1];
    if (marker == kStartOfScan) {
      // Everything from start of scan onward is copied verbatim, including scan data, later
      // markers and the end marker.
      output.append(jpeg.constData() + position, size - position);
      return output;
    }
    // TEM and RSTn markers have no length field.
    if (isStandaloneMarker(marker)) {
      output.append(jpeg.constData() + position, 2);
      position += 2;
      continue;
    }
    // The length counts its own two bytes, so a segment spans 2 + length bytes. For example, FF xx
    // 00 10 skips 18 bytes.
    const qsizetype length = (qsizetype{bytes[position + 2]} << 8) | bytes[position + 3];
    if (length < 2 || position + 2 + length > size) return jpeg;
    if (!droppedMarkers().contains(marker)) {
      output.append(jpeg.constData() + position, 2 + length);
    }
    position += 2 + length;
  }
  return jpeg;
}

}  // namespace velquin::JPEGMetadataStripper
