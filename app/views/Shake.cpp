// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/Shake.h"

#include <cmath>
#include <numbers>

namespace velquin {

// For example, data 0.125 gives sin(π/2) = 1, the full 7 px to one side; data 0.25 is back at 0.
double shakeOffset(double data, double travel) {
  return travel * std::sin(data * std::numbers::pi * 4);
}

}  // namespace velquin
