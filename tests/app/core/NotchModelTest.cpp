// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/NotchModel.h"
#include "support/CoreTestSupport.h"

namespace velquin {

// Defined by the review screen; the model only holds it.
class ReviewModel {};

namespace {

using Phase = NotchModel::Phase;
using Kind = NotchPhase::Kind;

// Builds a geometry for a screen of the given width and height 1080 at the origin, with 0 and no
// optional values. Two calls with the same width give equal geometries, which the geometry-signal
// check below relies on.
NotchGeometry pillGeometry(double screenWidth = 1920) {
  return NotchGeometry(ScreenRect{0, 0, screenWidth, 1080}, 0, std::nullopt, std::nullopt);
}

// Every test first ensures a core application exists through the shared test support, because the
// model is a QObject whose signals are watched with QSignalSpy.
class NotchModelTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureCoreApplication(); }
};

// A newly built model starts idle, with no rejections, recoil, drag, spit entry or review, and it
// keeps exactly the geometry it was given.
TEST_F(NotchModelTest, FreshModelRests) {
  NotchModel model(pillGeometry());
  EXPECT_EQ(model.phase(), Phase::idle());
  EXPECT_EQ(model.rejections(), 0);
  EXPECT_FALSE(model.recoil());
  EXPECT_FALSE(model.isDraggingOut());
  EXPECT_EQ(model.spitEntry(), std::nullopt);
  EXPECT_EQ(model.review(), nullptr);
  // Both answer callbacks convert to false, so neither is set until a caller assigns one.
  EXPECT_FALSE(model.onOfferChoice);
  EXPECT_FALSE(model.onPileChoice);
  EXPECT_EQ(model.geometry(), pillGeometry());
}

// Each step gives the phase to set and the total count of phaseChanged signals expected after it.
// A signal fires only when the kind or any payload differs from the current phase. For example,
// the same title with the new note "Page 2 of 5" counts as a change, and clipboard(7) set twice
// does not.
TEST_F(NotchModelTest, PhaseSignalsOnlyRealChanges) {
  struct Step {
    Phase phase;
    int signalsAfter;
  };
  // The first step sets idle on a model that is already idle, so the count stays 0. The repeated
  // working, offer and tray steps show that an equal phase is swallowed.
  const std::vector<Step> steps = {
      {Phase::idle(), 0},
      {Phase::working("Report.pdf", "Reading\u2026"), 1},
      {Phase::working("Report.pdf", "Reading\u2026"), 1},
      {Phase::working("Report.pdf", "Page 2 of 5"), 2},
      {Phase::working("Other.pdf", "Page 2 of 5"), 3},
      {Phase::failed("Other.pdf", "Page 2 of 5"), 4},
      {Phase::offer(ScreenshotOffer::clipboard(7)), 5},
      {Phase::offer(ScreenshotOffer::clipboard(7)), 5},
      {Phase::offer(ScreenshotOffer::clipboard(8)), 6},
      {Phase::offer(ScreenshotOffer::file("/home/u/Pictures/shot.png")), 7},
      {Phase::tray(), 8},
      {Phase::tray(), 8},
  };
  NotchModel model(pillGeometry());
  QSignalSpy spy(&model, &NotchModel::phaseChanged);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    model.setPhase(steps[i].phase);
    // The step index goes into the failure message so that a mismatch names its row.
    EXPECT_EQ(spy.count(), steps[i].signalsAfter) << "step " << i;
    // The stored phase must match even on steps where no signal fires.
    EXPECT_EQ(model.phase(), steps[i].phase);
  }
}

// Phases compare by kind and by payload. A file offer and a clipboard offer differ even with an
// empty path and change count 0, and working and failed differ even with the same texts.
TEST_F(NotchModelTest, PhaseEqualityAndOrder) {
  EXPECT_EQ(Phase::offer(ScreenshotOffer::clipboard(3)), Phase::offer(ScreenshotOffer::clipboard(3)));
  EXPECT_NE(Phase::offer(ScreenshotOffer::file("/a.png")), Phase::offer(ScreenshotOffer::clipboard(0)));
  EXPECT_NE(ScreenshotOffer::file(""), ScreenshotOffer::clipboard(0));
  EXPECT_EQ(ScreenshotOffer::file("/a.png"), ScreenshotOffer::file("/a.png"));
  EXPECT_NE(Phase::working("t", "n"), Phase::failed("t", "n"));
  EXPECT_NE(Phase::idle(), Phase::armed());
  // The Kind enumerators must hold the values 0 to 11 in exactly this order. Pinning them catches
  // any reordering.
  const std::vector<Kind> order = {Kind::working, Kind::failed,   Kind::offer,      Kind::idle,
                                   Kind::armed,   Kind::hovering, Kind::review,     Kind::rejected,
                                   Kind::collecting, Kind::pile,  Kind::peek,       Kind::tray};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(order[i]), i);
}

// Each row says, for one kind, whether it is resting, whether it refuses a drop and whether it
// allows the tray shortcut. Idle, armed and collecting are resting and allow the shortcut. Peek
// allows the shortcut without resting. Working, failed, review and rejected refuse drops.
TEST_F(NotchModelTest, PhaseGroups) {
  struct Row {
    Phase phase;
    bool resting;
    bool refusesDrop;
    bool trayShortcut;
  };
  const std::vector<Row> rows = {
      {Phase::working("t", "n"), false, true, false},
      {Phase::failed("t", "n"), false, true, false},
      {Phase::offer(ScreenshotOffer::clipboard(1)), false, false, false},
      {Phase::idle(), true, false, true},
      {Phase::armed(), true, false, true},
      {Phase::hovering(), false, false, false},
      {Phase::review(), false, true, false},
      {Phase::rejected(), false, true, false},
      {Phase::collecting(), true, false, true},
      {Phase::pile(), false, false, false},
      {Phase::peek(), false, false, true},
      {Phase::tray(), false, false, false},
  };
  for (const Row& row : rows) {
    // The kind's number is streamed into the failure message so a mismatch names its row.
    const int kind = static_cast<int>(row.phase.kind());
    EXPECT_EQ(row.phase.isResting(), row.resting) << kind;
    EXPECT_EQ(row.phase.refusesDrop(), row.refusesDrop) << kind;
    EXPECT_EQ(row.phase.allowsTrayShortcut(), row.trayShortcut) << kind;
  }
}

// Rejections and review emit on every call, even when nothing changes. Recoil, spit entry,
// dragging out and geometry emit only when the value actually changes.
TEST_F(NotchModelTest, FlagsAndIdsSignalOnlyChangesButRejectionsAndReviewEveryTime) {
  NotchModel model(pillGeometry());
  QSignalSpy rejections(&model, &NotchModel::rejectionsChanged);
  QSignalSpy recoil(&model, &NotchModel::recoilChanged);
  QSignalSpy spit(&model, &NotchModel::spitEntryChanged);
  QSignalSpy dragging(&model, &NotchModel::isDraggingOutChanged);
  QSignalSpy review(&model, &NotchModel::reviewChanged);
  QSignalSpy geometry(&model, &NotchModel::geometryChanged);

  // Two increments give two signals and a count of 2.
  model.incrementRejections();
  model.incrementRejections();
  EXPECT_EQ(rejections.count(), 2);
  EXPECT_EQ(model.rejections(), 2);

  // Setting false on a fresh model emits nothing, the first true emits once, and the second true
  // emits nothing.
  model.setRecoil(false);
  model.setRecoil(true);
  model.setRecoil(true);
  EXPECT_EQ(recoil.count(), 1);

  // Set, set again, then clear gives 2 signals: one for the id, none for the repeat, and one for
  // nullopt.
  const Uuid id = Uuid::random();
  model.setSpitEntry(id);
  model.setSpitEntry(id);
  model.setSpitEntry(std::nullopt);
  EXPECT_EQ(spit.count(), 2);

  model.setDraggingOut(false);
  model.setDraggingOut(true);
  EXPECT_EQ(dragging.count(), 1);

  // The same shared pointer twice and then null gives 3 signals, because review emits on every
  // set.
  auto reviewModel = std::make_shared<ReviewModel>();
  model.setReview(reviewModel);
  model.setReview(reviewModel);
  model.setReview(nullptr);
  EXPECT_EQ(review.count(), 3);

  // An equal geometry emits nothing; width 2560 emits once.
  model.setGeometry(pillGeometry());
  model.setGeometry(pillGeometry(2560));
  EXPECT_EQ(geometry.count(), 1);
}

// The answer callbacks are public fields that the caller assigns and calls directly. Whatever is
// assigned receives the arguments unchanged, in call order.
TEST_F(NotchModelTest, AnswerCallbacksArePlainFields) {
  NotchModel model(pillGeometry());
  std::vector<NotchModel::OfferChoice> offers;
  std::vector<bool> piles;
  model.onOfferChoice = [&](NotchModel::OfferChoice choice) { offers.push_back(choice); };
  model.onPileChoice = [&](bool redact) { piles.push_back(redact); };
  model.onOfferChoice(NotchModel::OfferChoice::takeMore);
  model.onPileChoice(false);
  EXPECT_EQ(offers, std::vector<NotchModel::OfferChoice>{NotchModel::OfferChoice::takeMore});
  EXPECT_EQ(piles, std::vector<bool>{false});
}

}  // namespace
}  // namespace velquin
