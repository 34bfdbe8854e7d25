// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/Finding.h"

#include <array>

namespace velquin {

std::vector<std::pair<DetectionCategory, int>> Finding::categoryCounts(
    const std::vector<Finding>& findings) {
  std::array<int, 10> counts{};
  for (const Finding& finding : findings) {
    ++counts[static_cast<std::size_t>(finding.category())];
  }
  std::vector<std::pair<DetectionCategory, int>> result;
  for (DetectionCategory category : allDetectionCategories()) {
    const int count = counts[static_cast<std::size_t>(category)];
    if (count > 0) {
      result.emplace_back(category, count);
    }
  }
  return result;
}

}  // namespace velquin

std::size_t std::hash<velquin::Finding>::operator()(
    const velquin::Finding& finding) const noexcept {
  std::size_t seed = std::hash<std::int64_t>{}(finding.id);
  velquin::hashCombine(seed, std::hash<std::int64_t>{}(finding.pageIndex));
  velquin::hashCombine(seed, std::hash<velquin::Detection>{}(finding.detection));
  velquin::hashCombine(seed, finding.boxes.size());
  for (const velquin::NormalizedRect& box : finding.boxes) {
    velquin::hashCombine(seed, std::hash<velquin::NormalizedRect>{}(box));
  }
  return seed;
}
