// SPDX-License-Identifier: GPL-3.0-or-later
// A point in time as seconds (a double) since the Unix epoch, on the system clock.
//
// The tray's values never read a clock themselves: every operation that depends on
// time takes the current moment as a Date argument. Differences are Seconds.
#pragma once

#include <chrono>

namespace velquin {

using Seconds = std::chrono::duration<double>;
using Date = std::chrono::sys_time<Seconds>;

// The current moment of the system clock.
inline Date currentDate() {
  return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now());
}

}  // namespace velquin
