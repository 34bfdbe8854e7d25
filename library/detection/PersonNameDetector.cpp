// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PersonNameDetector.h"

#include <algorithm>

#include "library/detection/FieldNames.h"
#include "library/detection/NameTagger.h"

namespace velquin {

std::vector<Detection> PersonNameDetector::detect(std::u16string_view text) const {
  std::vector<Utf16Range> ranges;
  for (const NameToken& token : NameTagger::names(text)) ranges.push_back(token.range);
  // Field names are checked only against the first `tagged` entries, the tagger's names. Field
  // names that overlap each other are therefore all kept.
  const std::size_t tagged = ranges.size();
  for (const Utf16Range& field : namesInFields(text)) {
    const bool overlapsTagged = std::any_of(ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(tagged),
                                            [&](const Utf16Range& name) {
                                              // Ranges are half-open, so [0,5) and [5,9) touch
                                              // without overlapping and both are kept.
                                              return name.lowerBound < field.upperBound &&
                                                     field.lowerBound < name.upperBound;
                                            });
    if (!overlapsTagged) ranges.push_back(field);
  }
  // std::sort is not stable, so two ranges with the same lower bound may come out in either order.
  std::sort(ranges.begin(), ranges.end(),
            [](const Utf16Range& a, const Utf16Range& b) { return a.lowerBound < b.lowerBound; });
  std::vector<Detection> detections;
  for (const Utf16Range& range : ranges) {
    const auto lower = static_cast<std::size_t>(range.lowerBound);
    detections.push_back(Detection{DetectionCategory::personName, range,
                                   std::u16string(text.substr(lower, static_cast<std::size_t>(range.length())))});
  }
  return detections;
}

}  // namespace velquin
