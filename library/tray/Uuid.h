// SPDX-License-Identifier: GPL-3.0-or-later
// A 128-bit universally unique identifier.
//
// Uuid::random() gives a version-4 (random) identifier drawn from the kernel's
// random source; it is safe to call from any thread. A default-constructed Uuid is
// the nil identifier (all zero bits). Equality, ordering and hashing cover the 16
// bytes. toString() gives the canonical lower-case 8-4-4-4-12 form.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velquin {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  Uuid() = default;
  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  static Uuid random();

  const Bytes& bytes() const { return bytes_; }
  std::string toString() const;

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend std::strong_ordering operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace velquin

template <>
struct std::hash<velquin::Uuid> {
  std::size_t operator()(const velquin::Uuid& uuid) const noexcept;
};
