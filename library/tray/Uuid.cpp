// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace velquin {
namespace {

// Fills `bytes` from getrandom(2); std::random_device only where the system call is
// unavailable, so an identifier is never left partly filled.
void fillRandom(Uuid::Bytes& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped. An
    // interrupted call is retried.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  // Only the bytes still missing are taken from std::random_device; those already drawn are kept.
  if (filled < bytes.size()) {
    std::random_device device;
    for (std::size_t i = filled; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(device());
    }
  }
}

}  // namespace

Uuid Uuid::random() {
  Bytes bytes;
  fillRandom(bytes);
  // Example: byte 0xAB becomes 0x4B, keeping its low nibble.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Example: byte 0xFF becomes 0xBF, keeping its low six bits.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::string Uuid::toString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, giving groups of 4, 2, 2, 2 and 6 bytes. That is 32
    // hex digits plus 4 dashes, the 36 characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text.push_back('-');
    }
    // The high nibble comes first, so byte 0x4B prints "4b".
    text.push_back(kHex[bytes_[i] >> 4]);
    text.push_back(kHex[bytes_[i] & 0x0F]);
  }
  return text;
}

}  // namespace velquin

std::size_t std::hash<velquin::Uuid>::operator()(const velquin::Uuid& uuid) const noexcept {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  // The 16 bytes are copied as two 8-byte halves in the machine's byte order. Each half is hashed,
  // and the second is mixed into the first.
  std::memcpy(&high, uuid.bytes().data(), sizeof high);
  std::memcpy(&low, uuid.bytes().data() + sizeof high, sizeof low);
  std::size_t seed = std::hash<std::uint64_t>{}(high);
  seed ^= std::hash<std::uint64_t>{}(low) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
