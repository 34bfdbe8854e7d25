// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/Flight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velquin {
namespace {

// The spline covers 0 to 0.28 s and the spring covers everything after.
constexpr double springStart = 0.28;
// The fourth time, flightDuration, serves only as the time paired with the target when tangent(2)
// looks one key ahead.
constexpr std::array<double, 4> keyTimes{0, 0.12, springStart, flightDuration};

struct Spring {
  double response;
  double damping;
};

// A value that moves through three keyframes and then springs to `target`.
struct Track {
  std::array<double, 3> keys;
  double target;
  Spring spring;

  // point(3) is the target, so the last keyframe's tangent aims at where the spring will settle.
  double point(int i) const { return i < 3 ? keys[static_cast<std::size_t>(i)] : target; }

  // Catmull-Rom tangent on non-uniform times; one-sided at the first keyframe.
  double tangent(int i) const {
    // At i = 0 there is no earlier key, so the difference is one-sided; with start x 100,
    // tangent(0) is (35 - 100) / 0.12.
    const int before = std::max(i - 1, 0);
    const int after = std::min(i + 1, 3);
    return (point(after) - point(before)) / (keyTimes[after] - keyTimes[before]);
  }

  // Value and velocity on the spline, for 0 <= t <= springStart.
  std::array<double, 2> spline(double t) const {
    // Segment 0 spans 0 to 0.12 s and segment 1 spans 0.12 to 0.28 s.
    const int i = t < keyTimes[1] ? 0 : 1;
    const double h = keyTimes[i + 1] - keyTimes[i];
    const double s = (t - keyTimes[i]) / h;
    const double p0 = point(i), p1 = point(i + 1);
    // Tangents are scaled by the segment length for the Hermite basis on s in [0, 1]; the slope is
    // later divided by h to get a rate per second.
    const double m0 = tangent(i) * h, m1 = tangent(i + 1) * h;
    const double s2 = s * s, s3 = s2 * s;
    const double value = (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 +
                         (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
    const double slope = (6 * s2 - 6 * s) * p0 + (3 * s2 - 4 * s + 1) * m0 +
                         (-6 * s2 + 6 * s) * p1 + (3 * s2 - 2 * s) * m1;
    return {value, slope / h};
  }

  double at(double t) const {
    if (t <= springStart) {
      return spline(std::max(t, 0.0))[0];
    }
    const auto [x0, v0] = spline(springStart);
    // For response 0.28 s, omega is about 22.4 rad/s; with damping 0.5, omegaD is about 19.4,
    // which stays real because every track's damping is below 1.
    const double omega = 2 * std::numbers::pi / spring.response;
    const double zeta = spring.damping;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    const double a = x0 - target;
    // a and b make the spring match the spline at 0.28 s: at tau = 0 the value is target + a = x0,
    // and the velocity is -zeta*omega*a + b*omegaD = v0.
    const double b = (v0 + zeta * omega * a) / omegaD;
    const double tau = t - springStart;
    return target + std::exp(-zeta * omega * tau) *
                        (a * std::cos(omegaD * tau) + b * std::sin(omegaD * tau));
  }
};

}  // namespace

Flight flightAt(double t, QPointF start) {
  // Written as a negation so that a NaN t also returns the rest state.
  if (!(t < flightDuration)) {
    return Flight{};
  }
  const Track x{{start.x(), start.x() * 0.35, 0}, 0, {0.28, 0.5}};
  const Track y{{start.y(), start.y() * 0.75, 9}, 0, {0.28, 0.5}};
  const Track scale{{0.22, 0.8, 1.1}, 1, {0.28, 0.55}};
  const Track angle{{-16, -6, 7}, 0, {0.3, 0.5}};
  // Opacity ramps linearly, reaching 0.5 at 0.025 s; a negative t clamps to 0.
  return Flight{
      .offset = QPointF(x.at(t), y.at(t)),
      .scale = scale.at(t),
      .angle = angle.at(t),
      .opacity = std::clamp(t / 0.05, 0.0, 1.0),
  };
}

}  // namespace velquin
