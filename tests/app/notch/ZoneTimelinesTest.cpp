// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/ZoneWorld.h"
#include "tests/app/support/ReviewFixtures.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Fixture with one pill-shaped zone made in SetUp. zone() and panel() return the front of `zones`
// and `panels`, which are that zone and the panel its factory created.
class ZoneTimelines : public test::ZoneWorld {
 protected:
  void SetUp() override {
    // The base SetUp must run first. It points the data folder at the per-test directory and
    // builds the tray that makeZone hands to the controller through services().
    ZoneWorld::SetUp();
    makeZone(pill());
  }
  NotchPanelController& zone() { return *zones.front(); }
  test::FakePanel& panel() { return *panels.front(); }
  // Runs in 10 ms steps until the phase leaves `kind`; the moment it did.
  double whenLeaving(Kind kind, double limit) {
    const double start = scheduler.now();
    while (zone().model().phase().kind() == kind && scheduler.now() - start < limit) run(0.01);
    return scheduler.now() - start;
  }
};

// The first collapse, at 0, would take its delayed frame step at 0.38. The drag that starts and
// ends at 0.2 collapses again, with its step due at 0.58. The test expects only that later step.
TEST_F(ZoneTimelines, TwoCollapsesWithinTheDelayRunOnlyTheSecondDelayedStep) {
  addTrayEntry("copy");
  zone().mouseDown();
  zone().collapse();
  run(0.2);
  zone().setFileDragActive(true);  // the zone is used again: armed
  zone().setFileDragActive(false);  // second collapse
  const std::size_t framesBefore = panel().frames.size();
  run(0.2);  // the first delayed step would have fired at 0.38
  // There is no new frame between 0.2 and 0.4, so the step that was due at 0.38 was dropped by the
  // second collapse.
  EXPECT_EQ(panel().frames.size(), framesBefore);
  run(0.2);
  // By 0.6 the second delayed step, due at 0.58, has applied the resting zone frame.
  EXPECT_GT(panel().frames.size(), framesBefore);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().zone());
}

// The phase turns idle at once, but the panel keeps the tray frame until the 0.38 s delay runs
// out. Checking at 0.37 and again at 0.39 brackets that moment.
TEST_F(ZoneTimelines, CollapseFromTheTrayRestsAtOnceAndKeepsTheTrayFrameForTheDelay) {
  addTrayEntry("copy");
  zone().toggleTray();
  zone().collapse();
  EXPECT_EQ(zone().model().phase().kind(), Kind::idle);
  run(0.37);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().trayFrame());
  run(0.02);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().zone());
}

TEST_F(ZoneTimelines, MinimumZeroWithThePointerOutsideCollapsesAt240ms) {
  addTrayEntry("copy");
  zone().mouseDown();
  // The pointer stays at its far-away default, so the tray closes at 0.24 s. That is three of the
  // 80 ms poll intervals noted below.
  EXPECT_NEAR(whenLeaving(Kind::tray, 2), 0.24, 0.011);
}

TEST_F(ZoneTimelines, AnOfferNeverHoveredCollapsesAtTheFirstPollAtOrAfter8s) {
  zone().offer(ScreenshotOffer::file("/tmp/Screenshot.png"));
  // The offer must last at least 8 s. It then ends at the next 80 ms poll, hence the upper bound
  // of 8.08 plus one step.
  const double left = whenLeaving(Kind::offer, 10);
  EXPECT_GE(left, 8.0 - 1e-6);
  EXPECT_LT(left, 8.08 + 0.011);
}

TEST_F(ZoneTimelines, ATrayOpenedByTheShortcutStaysAtLeast4s) {
  addTrayEntry("copy");
  zone().toggleTray();
  // A tray opened by the shortcut has a 4 s minimum. It closes at the first poll at or after that,
  // so by 4.08 plus one step at most.
  const double left = whenLeaving(Kind::tray, 10);
  EXPECT_GE(left, 4.0 - 1e-6);
  EXPECT_LT(left, 4.08 + 0.011);
}

TEST_F(ZoneTimelines, TrayClosesAfterThePointerLeavesUnlessACopyIsDraggedOut) {
  addTrayEntry("copy");
  pointer.at = centre(zone().geometry().zone());
  zone().mouseDown();
  run(1.0);
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
  // 0.96 is 12 × 0.08, the last poll inside the run(1.0) that had the pointer inside.
  const double lastInsidePoll = 0.96;  // polls run every 80 ms from the opening
  pointer.at = {-500, -500};
  // The +1.0 turns the time measured from the pointer leaving into time since the tray opened. A
  // close 0.16 to 0.24 s after the last inside poll means 1.12 to 1.20 s.
  const double left = whenLeaving(Kind::tray, 2) + 1.0;
  EXPECT_GE(left - lastInsidePoll, 0.16 - 1e-6);
  EXPECT_LE(left - lastInsidePoll, 0.24 + 0.011);

  zone().toggleTray();
  // The tray is reopened with a copy being dragged out. After 6 s, well past the 4 s shortcut
  // minimum, it must still be open.
  zone().model().setDraggingOut(true);
  run(6);
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
}

TEST_F(ZoneTimelines, ADragEnteringAnOpenTrayHoversAtOnceAndExpandsAfterTheDelay) {
  addTrayEntry("copy");
  zone().mouseDown();
  // A drag entering the open tray moves the phase to hovering at once. The frame keeps the tray
  // size until the 0.38 s delay, then grows to the expanded frame.
  zone().dragEntered();
  EXPECT_EQ(zone().model().phase().kind(), Kind::hovering);
  run(0.37);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().trayFrame());
  run(0.02);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().expandedFrame());
}

TEST_F(ZoneTimelines, HoverShorterThanTheDwellGivesNoPeek) {
  addTrayEntry("copy");
  pointer.at = centre(zone().geometry().zone());
  // The pointer sits inside the zone for 0.10 s and leaves, which gives no peek. A second hover of
  // 0.15 s does give one, so the dwell lies between those two lengths.
  zone().hoverChanged(true);
  run(0.10);
  zone().hoverChanged(false);
  run(1);
  EXPECT_EQ(zone().model().phase().kind(), Kind::idle);
  zone().hoverChanged(true);
  run(0.15);
  EXPECT_EQ(zone().model().phase().kind(), Kind::peek);
  EXPECT_TRUE(panel().frames.back() == zone().geometry().earsFrame());
}

TEST_F(ZoneTimelines, ADropArriving50msAfterTheDragEndedStillStartsItsBatch) {
  const std::filesystem::path file = dataFolder() / "late.txt";
  // The file's analysis is scripted as a one-page text document with no findings, so the drop can
  // go from working to review.
  pipeline.analyses[file].document = testing::document(
      QString::fromStdString(file.string()), SupportedFileKind::text,
      {testing::PageSpec{QStringLiteral("x"), {}}});
  zone().setFileDragActive(true);
  zone().dragEntered();
  // The drag ends before the drop, so the phase is already idle. The drop 50 ms later must still
  // be accepted and start a batch.
  zone().setFileDragActive(false);
  EXPECT_EQ(zone().model().phase().kind(), Kind::idle);
  run(0.05);
  EXPECT_TRUE(zone().drop({QUrl::fromLocalFile(QString::fromStdString(file.string()))}));
  EXPECT_EQ(zone().model().phase().kind(), Kind::working);
  // One second covers the pipeline's 0.5 s scripted delay, so the answer has arrived and review is
  // shown.
  run(1);
  EXPECT_EQ(zone().model().phase().kind(), Kind::review);
}

TEST_F(ZoneTimelines, AHardwareZoneStaysOnScreenOpaqueAndNeverArms) {
  logs.clear();
  // hardware() has side areas ending at x = 380 and starting at x = 520. That gap of 140 and the
  // 30-high notch match the logged zone (380, …, 140, 30).
  NotchPanelController& notch = makeZone(hardware());
  test::FakePanel& shown = *panels.back();
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Zone ready: hardware (380, -600, 140, 30)")));
  EXPECT_TRUE(shown.inFront);
  EXPECT_DOUBLE_EQ(shown.opacity, 1);
  // The catcher is inset by 4 on the sides and one edge: 132 = 140 − 2×4 and 26 = 30 − 4.
  EXPECT_EQ(shown.catchers.back(),
            (CatcherShape{ScreenRect{4, 4, 132, 26}, 6, CatcherShape::Corners::bottom}));
  // On this geometry none of a file drag, the tray shortcut or a collapse leaves idle. The panel
  // stays in front and fully opaque throughout.
  notch.setFileDragActive(true);
  EXPECT_EQ(notch.model().phase().kind(), Kind::idle);
  addTrayEntry("copy");
  notch.toggleTray();
  notch.collapse();
  run(1);
  EXPECT_EQ(notch.model().phase().kind(), Kind::idle);
  EXPECT_TRUE(shown.inFront);
  EXPECT_DOUBLE_EQ(shown.opacity, 1);
}

}  // namespace
}  // namespace velquin
