// SPDX-License-Identifier: GPL-3.0-or-later
// One piece of sensitive data found in a text, and the options of an analysis.
//
// A Detection's range is a half-open range of UTF-16 code units into the analysed
// text (lowerBound <= upperBound); its value is the text at that range exactly as
// the analysed text holds it. Equality and hashing cover category, both bounds and
// value. Every detector returns detections over the same text it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/detection/DetectionCategory.h"

namespace velquin {

// A half-open range [lowerBound, upperBound) of UTF-16 code-unit offsets.
struct Utf16Range {
  std::int64_t lowerBound = 0;
  std::int64_t upperBound = 0;

  std::int64_t length() const { return upperBound - lowerBound; }
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// A range as location and length.
struct LocationLength {
  std::int64_t location = 0;
  std::int64_t length = 0;

  friend bool operator==(const LocationLength&, const LocationLength&) = default;
};

struct Detection {
  DetectionCategory category;
  Utf16Range utf16Range;
  std::u16string value;

  // location = lowerBound, length = upperBound - lowerBound.
  LocationLength nsRange() const;

  // The range when both bounds lie inside `text` and on grapheme-cluster
  // boundaries; nothing otherwise.
  std::optional<Utf16Range> rangeIn(std::u16string_view text) const;

  friend bool operator==(const Detection&, const Detection&) = default;
};

struct DetectionOptions {
  bool detectNames = false;
  // Already cleaned, in the order the settings keep them.
  std::vector<std::u16string> customTerms;

  friend bool operator==(const DetectionOptions&, const DetectionOptions&) = default;
};

// Mixes `value`'s hash into `seed` (order-sensitive).
inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace velquin

// Combines, in order, the category's raw value, the lower bound, the upper bound and
// the value.
template <>
struct std::hash<velquin::Detection> {
  std::size_t operator()(const velquin::Detection& detection) const noexcept {
    std::size_t seed = std::hash<velquin::DetectionCategory>{}(detection.category);
    velquin::hashCombine(seed, std::hash<std::int64_t>{}(detection.utf16Range.lowerBound));
    velquin::hashCombine(seed, std::hash<std::int64_t>{}(detection.utf16Range.upperBound));
    velquin::hashCombine(seed, std::hash<std::u16string>{}(detection.value));
    return seed;
  }
};
