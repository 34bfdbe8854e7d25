// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "app/tray/Flight.h"
#include "app/tray/FlightLaunch.h"

namespace velquin {
namespace {

// Tolerance for keyframes that should be hit exactly.
constexpr double near = 1e-9;

// At t = 0 the card sits at the start offset, at 0.22 scale, turned -16 degrees and fully
// transparent. Opacity rises linearly to 1 by 0.05 s. At 0.12 s the offset is 0.35 of the start's
// x and 0.75 of its y.
TEST(Flight, PassesEveryKeyframe) {
  const QPointF start(-60, -80);
  const Flight begin = flightAt(0, start);
  EXPECT_NEAR(begin.offset.x(), -60, near);
  EXPECT_NEAR(begin.offset.y(), -80, near);
  EXPECT_NEAR(begin.scale, 0.22, near);
  EXPECT_NEAR(begin.angle, -16, near);
  EXPECT_NEAR(begin.opacity, 0, near);

  EXPECT_NEAR(flightAt(0.025, start).opacity, 0.5, near);
  EXPECT_NEAR(flightAt(0.05, start).opacity, 1, near);

  const Flight second = flightAt(0.12, start);
  EXPECT_NEAR(second.offset.x(), -21, near);
  EXPECT_NEAR(second.offset.y(), -60, near);
  EXPECT_NEAR(second.scale, 0.8, near);
  EXPECT_NEAR(second.angle, -6, near);

  const Flight third = flightAt(0.28, start);
  EXPECT_NEAR(third.offset.x(), 0, near);
  EXPECT_NEAR(third.offset.y(), 9, near);
  EXPECT_NEAR(third.scale, 1.1, near);
  EXPECT_NEAR(third.angle, 7, near);

  // From 0.58 s on, and for NaN, the result is the default Flight.
  for (double t : {0.58, 0.6, 5.0, std::nan("")}) {
    EXPECT_EQ(flightAt(t, start), Flight{}) << t;
  }
}

// Stepping by 1 ms up to 600 ms crosses the 0.58 s end as well, so the last moving frame must
// already lie close to the default Flight.
TEST(Flight, IsContinuousAndSettlesNearRest) {
  const QPointF start(-60, -80);
  Flight previous = flightAt(0, start);
  for (int ms = 1; ms <= 600; ++ms) {
    const Flight now = flightAt(ms / 1000.0, start);
    EXPECT_LT(std::hypot(now.offset.x() - previous.offset.x(), now.offset.y() - previous.offset.y()), 2.0) << ms;
    EXPECT_LT(std::fabs(now.scale - previous.scale), 0.03) << ms;
    EXPECT_LT(std::fabs(now.angle - previous.angle), 0.5) << ms;
    EXPECT_LT(std::fabs(now.opacity - previous.opacity), 0.03) << ms;
    previous = now;
  }
  const Flight last = flightAt(0.5799, start);
  EXPECT_LT(std::hypot(last.offset.x(), last.offset.y()), 0.5);
  EXPECT_LT(std::fabs(last.angle), 0.5);
  EXPECT_LT(std::fabs(last.scale - 1), 0.01);
}

// A flight point without a slot gives nothing to fly to: hidden, never triggered.
TEST(FlightLaunch, NeverMeasuredStaysInvisible) {
  FlightLaunch launch([] { return false; });
  launch.setFlight(QPointF(212, -10));
  EXPECT_FALSE(launch.visible());
  EXPECT_EQ(launch.trigger(), 0);
}

// The start is the flight point minus the slot's centre: (212 - 272, -10 - 70) = (-60, -80).
TEST(FlightLaunch, LaunchesOnceFromTheFlightPoint) {
  FlightLaunch launch([] { return false; });
  launch.setFlight(QPointF(212, -10));
  launch.setSlot(QRectF(206, 26, 132, 88));  // centre (272, 70)
  EXPECT_TRUE(launch.visible());
  EXPECT_EQ(launch.trigger(), 1);
  EXPECT_EQ(launch.start(), QPointF(-60, -80));

  // After the first launch, new slots and flight points neither trigger again nor move the start.
  launch.setSlot(QRectF(100, 26, 132, 88));
  launch.setFlight(QPointF(0, -10));
  launch.setFlight(std::nullopt);
  launch.setFlight(QPointF(212, -10));
  EXPECT_EQ(launch.trigger(), 1);
  EXPECT_EQ(launch.start(), QPointF(-60, -80));
}

// With reduced motion the card counts as launched and is shown at once, but no flight is
// triggered.
TEST(FlightLaunch, ReducedMotionLaunchesWithoutFlying) {
  bool reduce = true;
  FlightLaunch launch([&] { return reduce; });
  launch.setSlot(QRectF(0, 0, 132, 88));
  launch.setFlight(QPointF(212, -10));
  EXPECT_TRUE(launch.launched());
  EXPECT_TRUE(launch.visible());
  EXPECT_EQ(launch.trigger(), 0);
}

// A slot with no flight point shows the card at once; a flight point arriving later launches it
// once.
TEST(FlightLaunch, UnmeasuredTrayShowsAtOnceThenFliesOnceMeasured) {
  FlightLaunch launch([] { return false; });
  launch.setFlight(std::nullopt);
  launch.setSlot(QRectF(0, 0, 132, 88));
  EXPECT_TRUE(launch.visible());
  EXPECT_FALSE(launch.launched());
  launch.setFlight(QPointF(212, -10));
  EXPECT_TRUE(launch.launched());
  EXPECT_EQ(launch.trigger(), 1);
}

// A slot alone shows the card and never triggers a flight.
TEST(FlightLaunch, CardWithoutFlightNeverLaunches) {
  FlightLaunch launch([] { return false; });
  launch.setSlot(QRectF(0, 0, 132, 88));
  EXPECT_TRUE(launch.visible());
  EXPECT_EQ(launch.trigger(), 0);
}

}  // namespace
}  // namespace velquin
