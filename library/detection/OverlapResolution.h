// SPDX-License-Identifier: GPL-3.0-or-later
// Overlap resolution over a list of detections.
//
// resolveOverlaps() keeps a detection unless it lies wholly within (both ends
// inclusive) a detection kept before it, walking the list stably sorted by
// category priority ascending, then range length descending, then lower bound
// ascending. Partial overlaps keep both. The kept list is returned stably sorted
// by lower bound, then priority; remaining ties keep the walk's order, so of two
// same-range detections of one category the first in input order survives.
// Runs in O(n log n).
#pragma once

#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

std::vector<Detection> resolveOverlaps(std::vector<Detection> detections);

}  // namespace velquin
