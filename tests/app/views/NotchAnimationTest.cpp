// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/core/NotchModel.h"
#include "app/platform/MotionPreference.h"
#include "app/views/NotchContentView.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/views/TestGeometries.h"

namespace velquin {
namespace {

// Each test gets its own model on the pill geometry, a motion preference it can switch, and a view
// that takes references to both.
class NotchAnimationTest : public ::testing::Test {
 protected:
  // With a width of 736, the horizontal centre is 368. ShakePeaksAtSevenAndComesBackToRest expects
  // the body at rest to be centred there.
  NotchAnimationTest() { view.resize(736, 584); }

  // Setting the phase animation to its duration makes the view show the phase's final look.
  // Animations started afterwards then begin from a settled state, not from a morph halfway
  // through.
  void settleIn(const NotchPhase& phase) {
    model.setPhase(phase);
    view.phaseAnimation().setCurrentTime(view.phaseAnimation().duration());
  }

  // The application exists before the first widget member is made.
  bool applicationMade = (test::ensureApplication<QApplication>(), true);
  // Member order matters: the application flag, the model and the motion preference are built
  // before the view, which takes the model and the preference in its constructor.
  NotchModel model{pillGeometry()};
  SettableMotionPreference motion;
  NotchContentView view{model, motion};
};

// The shake's extremes are found by sampling every millisecond of its 450 ms. They must reach +7
// and -7 within 0.01. At exactly 450 ms the offset must be zero and the body centred again at x
// 368.
TEST_F(NotchAnimationTest, ShakePeaksAtSevenAndComesBackToRest) {
  settleIn(NotchPhase::rejected());
  model.incrementRejections();
  QVariantAnimation& shake = view.shakeAnimation();
  ASSERT_EQ(shake.duration(), 450);
  double highest = 0;
  double lowest = 0;
  for (int ms = 0; ms < 450; ++ms) {
    shake.setCurrentTime(ms);
    highest = std::max(highest, view.shakeOffsetNow());
    lowest = std::min(lowest, view.shakeOffsetNow());
  }
  EXPECT_NEAR(highest, 7, 0.01);
  EXPECT_NEAR(lowest, -7, 0.01);
  shake.setCurrentTime(450);
  EXPECT_EQ(view.shakeOffsetNow(), 0);
  EXPECT_EQ(view.bodyRect().center().x(), 368);
}

// Halfway through the first shake (225 of 450 ms), a second refusal changes the animation's range.
// It must start at 0.5, taken from where the running animation stands, and end at 2; it is not
// reset to zero.
TEST_F(NotchAnimationTest, AnotherRefusalRetargetsFromTheCurrentValue) {
  settleIn(NotchPhase::rejected());
  model.incrementRejections();
  view.shakeAnimation().setCurrentTime(225);
  model.incrementRejections();
  EXPECT_DOUBLE_EQ(view.shakeAnimation().startValue().toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(view.shakeAnimation().endValue().toDouble(), 2);
}

// Samples every 5 ms up to and including the end. With reduced motion, the offset must stay
// exactly zero throughout, even though a refusal was counted.
TEST_F(NotchAnimationTest, ReducedMotionNeverShakes) {
  motion.setReduceMotion(true);
  settleIn(NotchPhase::rejected());
  model.incrementRejections();
  for (int ms = 0; ms <= 450; ms += 5) {
    view.shakeAnimation().setCurrentTime(ms);
    EXPECT_EQ(view.shakeOffsetNow(), 0);
  }
}

// The morph from hovering to review lasts 467 ms normally and 150 ms with reduced motion. At the
// midpoint the shown look is not yet review's, but its base is already wider than hovering's 360.
// At the end it equals review exactly.
TEST_F(NotchAnimationTest, PhaseChangeMorphsOnTheNewPhasesCurve) {
  const NotchLook review = NotchLook::of(NotchPhase::Kind::review, pillGeometry());
  const struct {
    bool reduce;
    int ms;
  } cases[] = {{false, 467}, {true, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    motion.setReduceMotion(c.reduce);
    settleIn(NotchPhase::hovering());
    model.setPhase(NotchPhase::review());
    QVariantAnimation& morph = view.phaseAnimation();
    EXPECT_EQ(morph.duration(), c.ms);
    morph.setCurrentTime(c.ms / 2);
    EXPECT_NE(view.shownLook(), review);
    EXPECT_GT(view.shownLook().baseSize.width(), 360);
    morph.setCurrentTime(c.ms);
    EXPECT_EQ(view.shownLook(), review);
  }
}

// Going back to idle uses a 269 ms morph. Opacity is strictly between 0 and 1 at 100 ms and
// exactly 0 at the end, so idle fades rather than cuts.
TEST_F(NotchAnimationTest, SettlingPhasesUseTheQuickSpringAndIdleFadesOut) {
  settleIn(NotchPhase::hovering());
  model.setPhase(NotchPhase::idle());
  QVariantAnimation& morph = view.phaseAnimation();
  EXPECT_EQ(morph.duration(), 269);
  morph.setCurrentTime(100);
  EXPECT_GT(view.opacityNow(), 0);
  EXPECT_LT(view.opacityNow(), 1);
  morph.setCurrentTime(269);
  EXPECT_EQ(view.opacityNow(), 0);
}

}  // namespace
}  // namespace velquin
