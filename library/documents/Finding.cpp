// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/Finding.h"

#include <algorithm>

#include "library/detection/DetectionEngine.h"

namespace velquin {

bool Finding::isLocated() const {
  // any_of is false on an empty list, so a finding with no boxes is not located, and neither is
  // one with only zero-area boxes.
  return std::any_of(boxes.begin(), boxes.end(), [](const NormalizedRect& box) { return !box.isEmpty(); });
}

std::vector<std::pair<DetectionCategory, std::size_t>> Finding::categoryCounts(
    const std::vector<Finding>& findings) {
  // The detections are copied out so that the engine's own counting and category order are reused.
  std::vector<Detection> detections;
  detections.reserve(findings.size());
  for (const Finding& finding : findings) {
    detections.push_back(finding.detection);
  }
  return DetectionEngine::categoryCounts(detections);
}

}  // namespace velquin

std::size_t std::hash<velquin::Finding>::operator()(
    const velquin::Finding& finding) const noexcept {
  // Hashes id, page index, detection, box count and each box in order. Every field used by
  // operator== is covered, so equal findings hash equally, and reordered boxes usually hash
  // differently.
  std::size_t seed = std::hash<std::int64_t>{}(finding.id);
  velquin::hashCombine(seed, std::hash<std::int64_t>{}(finding.pageIndex));
  velquin::hashCombine(seed, std::hash<velquin::Detection>{}(finding.detection));
  velquin::hashCombine(seed, finding.boxes.size());
  for (const velquin::NormalizedRect& box : finding.boxes) {
    velquin::hashCombine(seed, std::hash<velquin::NormalizedRect>{}(box));
  }
  return seed;
}
