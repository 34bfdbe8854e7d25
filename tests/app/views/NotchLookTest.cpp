// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/views/NotchLook.h"
#include "tests/app/views/TestGeometries.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Holds the expected look for one phase on each geometry. The four values are compared as a whole
// through NotchLook's operator==.
struct LookCase {
  Kind phase;
  NotchLook pill;
  NotchLook hardware;
};

// For the small phases, the pill and hardware looks differ in every value, for example base 180 by
// 32 against 140 by 30. For the expanded phases, the hardware heights are 2 px less. Review is
// identical on both geometries.
TEST(NotchLookTest, MeasuresFollowThePhaseAndTheZone) {
  const LookCase cases[] = {
      {Kind::idle, {0, 16, {180, 32}, 0}, {6, 10, {140, 30}, 0}},
      {Kind::armed, {0, 16, {180, 32}, 0}, {6, 10, {140, 30}, 0}},
      {Kind::hovering, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
      {Kind::review, {14, 30, {660, 480}, 0.35}, {14, 30, {660, 480}, 0.35}},
      {Kind::rejected, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
      {Kind::collecting, {0, 16, {248, 32}, 0}, {6, 10, {208, 30}, 0}},
      {Kind::pile, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
      {Kind::peek, {0, 16, {248, 32}, 0}, {6, 10, {208, 30}, 0}},
      {Kind::tray, {14, 26, {460, 246}, 0.35}, {14, 26, {460, 244}, 0.35}},
      {Kind::working, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
      {Kind::failed, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
      {Kind::offer, {14, 26, {360, 136}, 0.35}, {14, 26, {360, 134}, 0.35}},
  };
  // SCOPED_TRACE adds the phase's enum value to any failure message, since the loop shares one set
  // of assertions.
  for (const LookCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    EXPECT_EQ(NotchLook::of(c.phase, pillGeometry()), c.pill);
    EXPECT_EQ(NotchLook::of(c.phase, hardwareGeometry()), c.hardware);
  }
}

// The content width is the base width plus twice the first value. Examples: 360 + 2 × 14 = 388,
// and hardware idle 140 + 2 × 6 = 152. Where that value is 0, as for the armed pill, the content
// equals the base.
TEST(NotchLookTest, ContentWidensTheBaseByBothFlares) {
  EXPECT_EQ(NotchLook::of(Kind::hovering, pillGeometry()).contentSize(), QSizeF(388, 136));
  EXPECT_EQ(NotchLook::of(Kind::review, pillGeometry()).contentSize(), QSizeF(688, 480));
  EXPECT_EQ(NotchLook::of(Kind::idle, hardwareGeometry()).contentSize(), QSizeF(152, 30));
  EXPECT_EQ(NotchLook::of(Kind::collecting, hardwareGeometry()).contentSize(), QSizeF(220, 30));
  EXPECT_EQ(NotchLook::of(Kind::armed, pillGeometry()).contentSize(), QSizeF(180, 32));
}

}  // namespace
}  // namespace velquin
