// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/views/SpringCurve.h"

namespace velquin {
namespace {

// Samples atProgress at 100001 evenly spaced points from 0 to 1 and keeps the largest value;
// starting at 0 means a curve that never rises above 0 reports 0.
double peak(const SpringCurve& spring) {
  double highest = 0;
  for (int step = 0; step <= 100000; ++step) {
    highest = std::max(highest, spring.atProgress(step / 100000.0));
  }
  return highest;
}

TEST(SpringCurveTest, OvershootPeaksFollowTheDamping) {
  const struct {
    double damping;
    double overshootPercent;
  } cases[] = {{0.5, 16.3}, {0.6, 9.5}, {0.7, 4.6}, {0.8, 1.5}, {0.9, 0.15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damping);
    // Response stays at 0.3 so the cases differ only in damping; a peak of 1.163 gives (1.163 - 1)
    // * 100 = 16.3 percent overshoot.
    EXPECT_NEAR((peak(SpringCurve(0.3, c.damping)) - 1) * 100, c.overshootPercent, 0.1);
  }
}

TEST(SpringCurveTest, DurationsSettleAndEndAtExactlyOne) {
  const struct {
    double response;
    double damping;
    double seconds;
  } cases[] = {{0.34, 0.8, 0.467}, {0.22, 0.9, 0.269}, {0.3, 0.5, 0.660},
               {0.3, 0.6, 0.550},  {0.35, 0.7, 0.550}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    const SpringCurve spring(c.response, c.damping);
    EXPECT_NEAR(spring.durationSeconds(), c.seconds, 0.0005);
    // durationMs is the duration rounded to whole milliseconds, for example 0.467 s to 467.
    EXPECT_EQ(spring.durationMs(), std::lround(c.seconds * 1000));
    // Just before the end the curve is within 0.002 of 1; at or past the duration, and at progress
    // 1, it must be exactly 1.
    EXPECT_LT(std::abs(spring.at(spring.durationSeconds() * 0.999999) - 1), 0.002);
    EXPECT_EQ(spring.at(spring.durationSeconds()), 1.0);
    EXPECT_EQ(spring.atProgress(1), 1.0);
    EXPECT_EQ(spring.at(5), 1.0);
    EXPECT_EQ(spring.atProgress(0), 0.0);
  }
}

}  // namespace
}  // namespace velquin
