// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/tray/DragGesture.h"

namespace velquin {
namespace {

// The drag starts at a straight-line distance of 3 from the press. 2.9 along x falls short; (2, 2)
// is only 2.83 away although it is 4 in x plus y; (3, 0) reaches it.
TEST(DragGesture, StartsAtThreeUnitsStraightLine) {
  DragGesture gesture;
  gesture.press({10, 10});
  EXPECT_FALSE(gesture.move({12.9, 10}, true));
  EXPECT_FALSE(gesture.move({12, 12}, true));  // 2.83 straight, 4 Manhattan
  EXPECT_TRUE(gesture.move({13, 10}, true));
}

// move() starts nothing without a press, when its second argument says there is no file, or after
// the press was released.
TEST(DragGesture, NeedsAPressAndAFile) {
  DragGesture noPress;
  EXPECT_FALSE(noPress.move({50, 50}, true));

  DragGesture noFile;
  noFile.press({0, 0});
  EXPECT_FALSE(noFile.move({10, 0}, false));

  DragGesture released;
  released.press({0, 0});
  released.release();
  EXPECT_FALSE(released.move({10, 0}, true));
}

// Starting a drag ends the press, so later moves do nothing until a new press.
TEST(DragGesture, OnePressStartsOneDrag) {
  DragGesture gesture;
  gesture.press({0, 0});
  EXPECT_TRUE(gesture.move({3, 0}, true));
  EXPECT_FALSE(gesture.isPressed());
  EXPECT_FALSE(gesture.move({20, 0}, true));
  gesture.press({20, 0});
  EXPECT_TRUE(gesture.move({20, 5}, true));
}

// The image is scaled to fit 72 x 72: 180 x 150 by 0.4 gives 72 x 60, and 32 x 32 is scaled up to
// 72 x 72. A zero width or height must give finite sizes, not a division by zero.
TEST(DragGesture, ImageFitsSeventyTwoBox) {
  EXPECT_EQ(dragImageSize(180, 150), QSizeF(72, 60));
  EXPECT_EQ(dragImageSize(32, 32), QSizeF(72, 72));
  const QSizeF empty = dragImageSize(0, 0);
  EXPECT_TRUE(std::isfinite(empty.width()) && std::isfinite(empty.height()));
  EXPECT_EQ(empty, QSizeF(0, 0));
  EXPECT_EQ(dragImageSize(0, 10), QSizeF(0, 72));
}

}  // namespace
}  // namespace velquin
