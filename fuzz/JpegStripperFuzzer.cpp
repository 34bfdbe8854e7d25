// SPDX-License-Identifier: GPL-3.0-or-later
// JPEGMetadataStripper::strip over arbitrary bytes.
//
// Contract: the output is never longer than the input, and is either the input
// unchanged or the input with whole marker segments removed: before the first
// start-of-scan every segment of a dropped marker goes and every other segment
// stays byte for byte; from the start-of-scan on (or from anything the walk cannot
// follow) the rest is copied unchanged.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzCheck.h"
#include "library/images/JpegMetadataStripper.h"

namespace {

bool sameAt(const QByteArray& a, qsizetype at, const QByteArray& b, qsizetype from, qsizetype length) {
  return a.size() >= at + length && b.size() >= from + length &&
         QByteArray::fromRawData(a.constData() + at, length) == QByteArray::fromRawData(b.constData() + from, length);
}

bool restEqual(const QByteArray& in, qsizetype i, const QByteArray& out, qsizetype j) {
  return in.size() - i == out.size() - j && sameAt(out, j, in, i, in.size() - i);
}

// Whether `out` is `in` with only dropped-marker segments removed before the scan.
bool isStrippedForm(const QByteArray& in, const QByteArray& out) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.constData());
  if (in.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8 || !sameAt(out, 0, in, 0, 2)) return false;
  qsizetype i = 2;
  qsizetype j = 2;
  while (i + 4 <= in.size() && bytes[i] == 0xFF) {
    const std::uint8_t marker = bytes[i + 1];
    if (marker == 0xDA) break;
    qsizetype length = 2;
    if (marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) {
      const qsizetype declared = (qsizetype{bytes[i + 2]} << 8) | bytes[i + 3];
      if (declared < 2 || i + 2 + declared > in.size()) break;
      length = 2 + declared;
    }
    if (!velquin::JPEGMetadataStripper::droppedMarkers().contains(marker)) {
      if (!sameAt(out, j, in, i, length)) return false;
      j += length;
    }
    i += length;
  }
  return restEqual(in, i, out, j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray output = velquin::JPEGMetadataStripper::strip(input);
  VELQUIN_FUZZ_CHECK(output.size() <= input.size(), "stripped JPEG is longer than its input");
  VELQUIN_FUZZ_CHECK(output == input || isStrippedForm(input, output), "output is not the input less whole segments");
  return 0;
}
