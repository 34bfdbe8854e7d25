// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/StrictBase64.h"

#include <cstdint>

namespace velquin {
namespace {

// The index of the unit in the standard alphabet. "=" gives -1, so an "=" left inside the body
// fails the decode.
int sextetOf(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return unit - u'A';
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + 26;
  if (unit >= u'0' && unit <= u'9') return unit - u'0' + 52;
  if (unit == u'+') return 62;
  if (unit == u'/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decodeBase64(std::u16string_view encoded) {
  // An empty input passes every check and decodes to an empty string.
  if (encoded.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Strips at most two trailing "=". In "A===", the third "=" stays in the body and fails.
  while (padding < 2 && padding < encoded.size() && encoded[encoded.size() - 1 - padding] == u'=') {
    ++padding;
  }
  const std::u16string_view body = encoded.substr(0, encoded.size() - padding);
  std::string decoded;
  decoded.reserve(body.size() * 3 / 4);
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (char16_t unit : body) {
    const int sextet = sextetOf(unit);
    if (sextet < 0) return std::nullopt;
    // Bits build up six at a time, and a byte is taken out once eight are held. For "TWE=", the
    // body "TWE" holds 18 bits and yields the bytes "Ma"; the last two bits are dropped.
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      decoded.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
    }
  }
  return decoded;
}

}  // namespace velquin
