// SPDX-License-Identifier: GPL-3.0-or-later
// The course of a card flying out of the notch into its place.
//
// flightAt(t, start) is the card's displacement, scale, turn and opacity t seconds
// after the fly-in began, for a card whose centre starts `start` away from its
// place. Each track runs through its keyframes on a Catmull-Rom spline (the
// spring's target is the spline's last control point, so the curve passes every
// keyframe exactly), then from 0.28 s settles under a damped spring that takes
// over the spline's value and velocity there. At 0.58 s and later (and for a t
// that is not a number) it is at rest; before 0 it is at its first keyframe.
//
//   offset:  start -> 0.12 s (0.35 sx, 0.75 sy) -> 0.28 s (0, 9) -> spring to 0
//            (response 0.28 s, damping 0.5)
//   scale:   0.22 -> 0.8 -> 1.1 -> spring to 1 (0.28 s, 0.55)
//   angle:   -16 -> -6 -> 7 -> spring to 0 (0.3 s, 0.5), degrees, clockwise
//   opacity: 0, linear to 1 by 0.05 s
#pragma once

#include <QPointF>

namespace velquin {

struct Flight {
  QPointF offset;  // positive y moves the card down
  double scale = 1;
  double angle = 0;  // degrees, positive turns clockwise on screen
  double opacity = 1;

  friend bool operator==(const Flight&, const Flight&) = default;
};

inline constexpr double flightDuration = 0.58;

Flight flightAt(double t, QPointF start);

}  // namespace velquin
