// SPDX-License-Identifier: GPL-3.0-or-later
// The two displays the view tests draw on: an 800 x 600 display without a notch
// (a 180 x 32 pill) and a 900 x 600 display with a 140 x 30 hardware notch
// between two 380 wide side areas.
#pragma once

#include "library/notch/NotchGeometry.h"

namespace velquin {

inline NotchGeometry pillGeometry() {
  return NotchGeometry(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt);
}

inline NotchGeometry hardwareGeometry() {
  return NotchGeometry(ScreenRect{0, 0, 900, 600}, 30, ScreenRect{0, 570, 380, 30},
                       ScreenRect{520, 570, 380, 30});
}

}  // namespace velquin
