// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/notch/DesignCoordinates.h"
#include "app/notch/PanelInputRegion.h"

namespace velquin {
namespace {

// Qt rectangles are y-down and ScreenRect is y-up, so fromQt sets y to -qtY - height: -(-600) - 32
// = 568. toQt reverses that exactly. A point only negates y, so (3, 4) becomes (3, -4).
TEST(DesignCoordinates, RectanglesFlipOntoThemselvesAndCatchersBecomeFlushWithTheTop) {
  const QRectF qt(310, -600, 180, 32);
  const ScreenRect up = DesignCoordinates::fromQt(qt);
  EXPECT_EQ(up, (ScreenRect{310, 568, 180, 32}));
  EXPECT_EQ(DesignCoordinates::toQt(up), qt);
  EXPECT_EQ(DesignCoordinates::fromQt(QPointF(3, 4)), (ScreenPoint{3, -4}));
  // panelLocal takes the panel height. A catcher at y 4 with height 26 in a 30-high panel lands at
  // 30 - 4 - 26 = 0, flush with the panel's top.
  EXPECT_EQ(DesignCoordinates::panelLocal(ScreenRect{4, 4, 132, 26}, 30), QRectF(4, 0, 132, 26));
  // rectText prints in Qt's y-down frame with rounded numbers: x 310.4 shows as 310, and y 568
  // shows as -(568 + 32) = -600.
  EXPECT_EQ(DesignCoordinates::rectText(ScreenRect{310.4, 568, 180, 32}),
            QStringLiteral("(310, -600, 180, 32)"));
}

TEST(PanelInputRegion, CatcherAndContentOfThePhaseInPanelLocalYDown) {
  // The pill has no notch height and no side rectangles. The hardware geometry has a 30-high notch
  // with 380-wide sides at x 0 and x 520 of a 900-wide screen, which leaves the 140-wide gap seen
  // in the idle region.
  const NotchGeometry pill(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt);
  const NotchGeometry hardware(ScreenRect{0, 0, 900, 600}, 30, ScreenRect{0, 570, 380, 30},
                               ScreenRect{520, 570, 380, 30});
  // The geometry is held by reference, so each Case depends on the two locals above outliving the
  // vector.
  struct Case {
    const char* name;
    const NotchGeometry& geometry;
    NotchPhase phase;
    ScreenRect frame;
    std::vector<QRectF> region;
  };
  // Each expected region lists the catcher first and the content second. An empty list skips the
  // exact comparison, but that case still gets every structural check in the loop.
  const std::vector<Case> cases = {
      {"pill idle", pill, NotchPhase::idle(), pill.zone(),
       {QRectF(2, 2, 176, 28), QRectF(0, 0, 180, 32)}},
      {"hardware idle", hardware, NotchPhase::idle(), hardware.zone(),
       {QRectF(4, 0, 132, 26), QRectF(0, 0, 140, 30)}},
      {"pill offer", pill, NotchPhase::offer(ScreenshotOffer::clipboard(1)), pill.expandedFrame(),
       {QRectF(130, 2, 176, 28), QRectF(24, 0, 388, 136)}},
      {"hardware offer", hardware, NotchPhase::offer(ScreenshotOffer::clipboard(1)),
       hardware.expandedFrame(), {QRectF(152, 0, 132, 26), QRectF(24, 0, 388, 134)}},
      {"pill review", pill, NotchPhase::review(), pill.reviewFrame(),
       {QRectF(280, 2, 176, 28), QRectF(24, 0, 688, 480)}},
      {"pill tray", pill, NotchPhase::tray(), pill.trayFrame(),
       {QRectF(180, 2, 176, 28), QRectF(24, 0, 488, 246)}},
      {"hardware review", hardware, NotchPhase::review(), hardware.reviewFrame(), {}},
      {"hardware tray", hardware, NotchPhase::tray(), hardware.trayFrame(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QRectF> region = PanelInputRegion::of(c.geometry, c.phase, c.frame);
    // The panel in its own coordinates starts at the origin, so every region rectangle must lie
    // within the frame's width and height.
    const QRectF panel(0, 0, c.frame.width, c.frame.height);
    ASSERT_EQ(region.size(), 2u);
    for (const QRectF& rect : region) EXPECT_TRUE(panel.contains(rect));
    // The catcher comes from the geometry for this frame. Converted to panel-local y-down, it must
    // equal the first rectangle.
    const ScreenRect catcher = c.geometry.catcherFrame(c.frame);
    EXPECT_EQ(region[0], DesignCoordinates::panelLocal(catcher, c.frame.height));
    // A hardware catcher sits at the panel's top. A pill catcher sits frame height minus its top
    // edge down. For pill idle the frame is 32 high and the y is 2, so catcher.maxY is 30.
    EXPECT_DOUBLE_EQ(region[0].y(), c.geometry.kind() == NotchGeometry::Kind::hardware
                                        ? 0
                                        : c.frame.height - catcher.maxY());
    EXPECT_DOUBLE_EQ(region[1].y(), 0) << "the content hangs from the panel's top";
    // The content's height is taken from contentSize, which ties the region to the same size the
    // phase lays out.
    EXPECT_DOUBLE_EQ(region[1].height(), PanelInputRegion::contentSize(c.geometry, c.phase).height);
    // Hardware review and tray cases list no exact rectangles, so only the checks above apply to
    // them.
    if (!c.region.empty()) {
      EXPECT_EQ(region, c.region);
    }
  }
}

}  // namespace
}  // namespace velquin
