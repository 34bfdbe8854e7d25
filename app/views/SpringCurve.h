// SPDX-License-Identifier: GPL-3.0-or-later
// A damped spring from 0 to 1, given by its response (seconds) and damping
// fraction (0 < damping < 1).
//
// x(t) = 1 - e^(-z w t) (cos(wd t) + (z w / wd) sin(wd t)), w = 2 pi / response,
// wd = w sqrt(1 - z^2). The spring lasts until its envelope falls to 1/1000,
// ln(1000) / (z w), and is exactly 1 from then on. A QEasingCurve cannot carry
// the parameters, so an animation runs linearly over duration() and maps its
// progress through atProgress().
#pragma once

namespace velquin {

class SpringCurve {
 public:
  SpringCurve(double response, double damping);

  double response() const { return response_; }
  double damping() const { return damping_; }
  double durationSeconds() const;
  int durationMs() const;
  // The spring's value `seconds` after its start; 0 before, exactly 1 at the end.
  double at(double seconds) const;
  // The value at `progress` (0..1) of the duration.
  double atProgress(double progress) const;

 private:
  double response_;
  double damping_;
};

}  // namespace velquin
