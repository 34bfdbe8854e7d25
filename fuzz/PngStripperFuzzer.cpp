// SPDX-License-Identifier: GPL-3.0-or-later
// PNGMetadataStripper::strip over arbitrary bytes.
//
// Contract: the output is never longer than the input, and is either the input
// unchanged or the signature followed by exactly the kept chunks of the input, each
// byte for byte with its CRC, in input order, up to and including IEND (or up to
// the last complete chunk when there is no IEND).
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "library/images/PngMetadataStripper.h"

namespace {

// The input's kept chunks, or an empty array when the input's chunks cannot be
// walked (the stripper must then return the input itself).
QByteArray keptChunksOf(const QByteArray& in) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.constData());
  if (in.size() <= 8 || !in.startsWith("\x89PNG\r\n\x1A\n")) return {};
  QByteArray kept = in.left(8);
  qsizetype i = 8;
  while (i + 12 <= in.size()) {
    const std::uint64_t length = (std::uint64_t{bytes[i]} << 24) | (std::uint64_t{bytes[i + 1]} << 16) |
                                 (std::uint64_t{bytes[i + 2]} << 8) | bytes[i + 3];
    if (i + 12 + length > static_cast<std::uint64_t>(in.size())) return {};
    const std::string type(in.constData() + i + 4, 4);
    for (const unsigned char c : type) {
      if (c > 127) return {};
    }
    const auto end = static_cast<qsizetype>(i + 12 + length);
    if (velquin::PNGMetadataStripper::keptChunks().contains(type)) kept.append(in.constData() + i, end - i);
    if (type == "IEND") break;
    i = end;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray output = velquin::PNGMetadataStripper::strip(input);
  VELQUIN_FUZZ_CHECK(output.size() <= input.size(), "stripped PNG is longer than its input");
  const QByteArray kept = keptChunksOf(input);
  VELQUIN_FUZZ_CHECK(output == (kept.isEmpty() ? input : kept), "output is not the kept chunks of the input");
  return 0;
}
