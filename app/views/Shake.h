// SPDX-License-Identifier: GPL-3.0-or-later
// Sideways displacement of a refused drop's shake.
//
// For the animated rejection counter `data`, x = travel * sin(data * pi * 4): one
// step of the counter runs through two whole periods, and at whole numbers the
// displacement is 0, so a shake never leaves the body offset.
#pragma once

namespace velquin {

inline constexpr double shakeTravel = 7;

double shakeOffset(double data, double travel = shakeTravel);

}  // namespace velquin
