// SPDX-License-Identifier: GPL-3.0-or-later
// One detection placed in a document.
//
// `id` runs over the whole document from 0 without gaps (page order, then the
// engine's order within a page); it identifies a finding within its document only.
// `boxes` holds one box per PDF text line or recognised text piece the match
// touches; it is empty when no box was found and always empty on pages without
// geometry. A finding is located when at least one of its boxes covers an area;
// one whose boxes are all empty (zero width or height) marks nothing on the page
// and counts as not located. Equality and hashing cover every field, the detection and every box
// included. Plain standard types only: no Qt header is included here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/DetectionCategory.h"
#include "library/documents/NormalizedRect.h"

namespace velquin {

struct Finding {
  std::int64_t id = 0;
  std::int64_t pageIndex = 0;
  Detection detection;
  std::vector<NormalizedRect> boxes;

  DetectionCategory category() const { return detection.category; }
  const std::u16string& value() const { return detection.value; }

  bool isLocated() const;

  // (category, count) pairs in DetectionCategory declaration order, categories
  // without findings left out, as DetectionEngine::categoryCounts gives them for
  // the findings' detections.
  static std::vector<std::pair<DetectionCategory, std::size_t>> categoryCounts(
      const std::vector<Finding>& findings);

  friend bool operator==(const Finding&, const Finding&) = default;
};

}  // namespace velquin

template <>
struct std::hash<velquin::Finding> {
  std::size_t operator()(const velquin::Finding& finding) const noexcept;
};
