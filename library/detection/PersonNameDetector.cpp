// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PersonNameDetector.h"

#include "library/detection/NameTagger.h"

namespace velquin {

std::vector<Detection> PersonNameDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  for (const NameToken& token : NameTagger::names(text)) {
    const auto lower = static_cast<std::size_t>(token.range.lowerBound);
    detections.push_back(Detection{DetectionCategory::personName, token.range,
                                   std::u16string(text.substr(lower, static_cast<std::size_t>(token.range.length())))});
  }
  return detections;
}

}  // namespace velquin
