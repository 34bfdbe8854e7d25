// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/OverlapResolution.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace velquin {
namespace {

// Prefix maximum over positions 0..n-1: raise(i, v) and maxUpTo(i).
class PrefixMaximumTree {
 public:
  // Slot 0 is unused, so position p lives at slot p + 1. Every slot starts at the lowest int64, so
  // maxUpTo over positions where nothing was raised returns a value below any upper bound.
  explicit PrefixMaximumTree(std::size_t size)
      : tree_(size + 1, std::numeric_limits<std::int64_t>::min()) {}

  void raise(std::size_t position, std::int64_t value) {
    // `i & (~i + 1)` is the lowest set bit of i. Adding it climbs to every slot whose span covers
    // the position; from position 2 that is slots 3, 4, 8 and so on. Values only ever rise, which
    // is all the walk below needs.
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
      tree_[i] = std::max(tree_[i], value);
    }
  }

  std::int64_t maxUpTo(std::size_t position) const {
    std::int64_t best = std::numeric_limits<std::int64_t>::min();
    // The walk strips the lowest set bit each time, covering positions 0..position in O(log n)
    // slots. For position 5, slot 6 covers positions 4 and 5, then slot 4 covers positions 0 to 3.
    for (std::size_t i = position + 1; i > 0; i -= i & (~i + 1)) {
      best = std::max(best, tree_[i]);
    }
    return best;
  }

 private:
  std::vector<std::int64_t> tree_;
};

}  // namespace

std::vector<Detection> resolveOverlaps(std::vector<Detection> detections) {
  // A lower priority value is walked first and so wins. Within a priority, longer ranges come
  // first, so a container is kept before anything it holds.
  std::stable_sort(detections.begin(), detections.end(),
                   [](const Detection& a, const Detection& b) {
                     const int pa = priority(a.category);
                     const int pb = priority(b.category);
                     if (pa != pb) return pa < pb;
                     const std::int64_t la = a.utf16Range.length();
                     const std::int64_t lb = b.utf16Range.length();
                     if (la != lb) return la > lb;
                     return a.utf16Range.lowerBound < b.utf16Range.lowerBound;
                   });

  // A detection lies within a kept one exactly when, among kept detections whose
  // lower bound is at most its own, the largest upper bound reaches its upper bound.
  std::vector<std::int64_t> lowerBounds;
  lowerBounds.reserve(detections.size());
  for (const Detection& detection : detections) lowerBounds.push_back(detection.utf16Range.lowerBound);
  // Sorting and deduplicating the lower bounds gives each distinct bound a rank from 0 to m-1,
  // which sizes the tree to the number of distinct bounds.
  std::sort(lowerBounds.begin(), lowerBounds.end());
  lowerBounds.erase(std::unique(lowerBounds.begin(), lowerBounds.end()), lowerBounds.end());
  auto rankOf = [&lowerBounds](std::int64_t lowerBound) {
    return static_cast<std::size_t>(
        std::lower_bound(lowerBounds.begin(), lowerBounds.end(), lowerBound) - lowerBounds.begin());
  };

  PrefixMaximumTree keptUpperBounds(lowerBounds.size());
  std::vector<Detection> kept;
  for (Detection& detection : detections) {
    const std::size_t rank = rankOf(detection.utf16Range.lowerBound);
    // With kept [2,10), the candidate [4,8) has a rank at or above that of 2 and sees 10 ≥ 8, so
    // it is dropped. The candidate [1,8) ranks below 2, does not see it, and is kept. An equal
    // range is dropped because the test is ≥.
    if (keptUpperBounds.maxUpTo(rank) >= detection.utf16Range.upperBound) continue;
    keptUpperBounds.raise(rank, detection.utf16Range.upperBound);
    kept.push_back(std::move(detection));
  }

  std::stable_sort(kept.begin(), kept.end(), [](const Detection& a, const Detection& b) {
    if (a.utf16Range.lowerBound != b.utf16Range.lowerBound) {
      return a.utf16Range.lowerBound < b.utf16Range.lowerBound;
    }
    return priority(a.category) < priority(b.category);
  });
  return kept;
}

}  // namespace velquin
