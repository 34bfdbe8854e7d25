// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/NormalizedRect.h"

#include <cmath>

#include "library/detection/Detection.h"

namespace velquin {
namespace {

// One axis of a rectangle with low <= high, as span builds it.
struct Interval {
  double low;
  double high;
};

Interval span(double origin, double extent) {
  // A negative extent is flipped: origin 0.5 with extent -0.2 gives [0.3, 0.5].
  return extent < 0 ? Interval{origin + extent, origin} : Interval{origin, origin + extent};
}

bool overlaps(Interval a, Interval b) {
  // A zero-length side has no area and never overlaps anything.
  if (a.low == a.high || b.low == b.high) {
    return false;
  }
  // The comparisons are strict, so [0, 0.5] and [0.5, 1] only touch and do not overlap.
  return !(a.low >= b.high || b.low >= a.high);
}

}  // namespace

// abs makes negative sizes count as non-empty. A NaN fails the > 0 test, so it counts as empty.
bool NormalizedRect::isEmpty() const { return !(std::abs(width) > 0 && std::abs(height) > 0); }

PageRect NormalizedRect::scaled(double pageWidth, double pageHeight) const {
  // A box with x 0.25 on a page 612 wide starts at 153.
  return {x * pageWidth, y * pageHeight, width * pageWidth, height * pageHeight};
}

bool NormalizedRect::intersects(const NormalizedRect& other) const {
  return overlaps(span(x, width), span(other.x, other.width)) &&
         overlaps(span(y, height), span(other.y, other.height));
}

std::size_t hashCoordinate(double value) {
  // -0.0 == 0.0 is true, but the two bit patterns differ; mapping both to 0.0 keeps the hash
  // consistent with ==.
  return std::hash<double>{}(value == 0.0 ? 0.0 : value);
}

}  // namespace velquin

std::size_t std::hash<velquin::NormalizedRect>::operator()(
    const velquin::NormalizedRect& rect) const noexcept {
  // The four coordinates are combined in x, y, width, height order.
  std::size_t seed = velquin::hashCoordinate(rect.x);
  velquin::hashCombine(seed, velquin::hashCoordinate(rect.y));
  velquin::hashCombine(seed, velquin::hashCoordinate(rect.width));
  velquin::hashCombine(seed, velquin::hashCoordinate(rect.height));
  return seed;
}
