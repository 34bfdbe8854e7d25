// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/views/Shake.h"

namespace velquin {
namespace {

TEST(ShakeTest, OneStepSwingsRightLeftAndComesToRest) {
  const struct {
    double data;
    double x;
  } cases[] = {{0, 0}, {0.125, 7}, {0.25, 0}, {0.375, -7}, {1, 0}, {3, 0}, {2.125, 7}};
  // Expected offsets: 7 at 0.125, 0 at 0.25, -7 at 0.375 and 0 at whole numbers; 2.125 giving 7
  // again shows the swing repeats each unit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_NEAR(shakeOffset(c.data), c.x, 1e-9);
  }
}

}  // namespace
}  // namespace velquin
