// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/SpringCurve.h"

#include <cmath>
#include <numbers>

namespace velquin {

SpringCurve::SpringCurve(double response, double damping)
    : response_(response), damping_(damping) {}

double SpringCurve::durationSeconds() const {
  const double omega = 2 * std::numbers::pi / response_;
  // With response 0.3 and damping 0.6, omega ≈ 20.94 and decay ≈ 12.57, so the spring lasts 6.908
  // / 12.57 ≈ 0.55 s, which is 550 ms.
  return std::log(1000.0) / (damping_ * omega);
}

int SpringCurve::durationMs() const {
  return static_cast<int>(std::lround(durationSeconds() * 1000));
}

double SpringCurve::at(double seconds) const {
  if (seconds <= 0) {
    return 0;
  }
  // From the end of the duration on, the value is exactly 1, so the motion never stops at a slight
  // offset.
  if (seconds >= durationSeconds()) {
    return 1;
  }
  const double omega = 2 * std::numbers::pi / response_;
  const double decay = damping_ * omega;
  // This is the damped frequency; the formula holds only for damping below 1.
  const double omegaD = omega * std::sqrt(1 - damping_ * damping_);
  return 1 - std::exp(-decay * seconds) *
                 (std::cos(omegaD * seconds) + decay / omegaD * std::sin(omegaD * seconds));
}

double SpringCurve::atProgress(double progress) const {
  // A progress of 1 or more returns 1 directly.
  if (progress >= 1) {
    return 1;
  }
  return at(progress * durationSeconds());
}

}  // namespace velquin
