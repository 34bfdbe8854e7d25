// SPDX-License-Identifier: GPL-3.0-or-later
// Reports people's names as `personName` detections.
//
// detect() runs the name tagger (NameTagger) over the whole text and reports
// every token tagged as a personal name, then every name that delimited rows
// split over their fields (FieldNames) and that no tagged name overlaps, in text
// order, each with its UTF-16 range and the text at that range. No state is kept
// between calls.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

class PersonNameDetector {
 public:
  std::vector<Detection> detect(std::u16string_view text) const;
};

}  // namespace velquin
