// SPDX-License-Identifier: GPL-3.0-or-later
// How a detector looks for its candidates.
//
// `screened` (the default) skips, with cheap exact tests, the parts of a text
// where a pattern cannot match and searches only the rest; `plain` runs every
// pattern over the whole text and the phone matcher over every whole line. Both
// give the same detections; `plain` exists to prove it.
#pragma once

namespace velquin {

enum class ScanMode { screened, plain };

}  // namespace velquin
