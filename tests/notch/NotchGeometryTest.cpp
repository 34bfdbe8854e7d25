// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/notch/NotchGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velquin {

// Defined in the types' own namespace so that GoogleTest finds these overloads by
// argument-dependent lookup, and failure messages show rectangles as (x, y, width, height) and
// sizes as (width x height).
void PrintTo(const ScreenRect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

void PrintTo(const ScreenSize& size, std::ostream* out) {
  *out << "(" << size.width << " x " << size.height << ")";
}

namespace {

using Kind = NotchGeometry::Kind;

// No inset and no auxiliary areas, which the kind table below turns into a virtual pill centred on
// the top edge.
NotchGeometry displayWithoutNotch(const ScreenRect& frame) {
  return NotchGeometry(frame, 0, std::nullopt, std::nullopt);
}

// A display of `frame` with a notch of `inset` height between two auxiliary areas
// of the given widths.
NotchGeometry displayWithNotch(const ScreenRect& frame, double inset, double leftWidth,
                               double rightWidth) {
  // Both areas are inset-high strips flush with the top edge, with y growing upwards so maxY is
  // the top, and the notch is the gap between them. With frame width 900, inset 30 and widths 380,
  // the areas are (0, 570, 380, 30) and (520, 570, 380, 30), leaving a notch 140 wide at x 380.
  const ScreenRect left{frame.minX(), frame.maxY() - inset, leftWidth, inset};
  const ScreenRect right{frame.maxX() - rightWidth, frame.maxY() - inset, rightWidth, inset};
  return NotchGeometry(frame, inset, left, right);
}

TEST(NotchGeometry, PillOnAnEightHundredBySixHundredDisplay) {
  const NotchGeometry geometry = displayWithoutNotch({0, 0, 800, 600});
  EXPECT_EQ(geometry.kind(), Kind::virtualPill);
  // The pill is pillSize centred on the top edge: x = (800 - 180) / 2 = 310 and y = 600 - 32 =
  // 568.
  EXPECT_EQ(geometry.zone(), (ScreenRect{310, 568, 180, 32}));
  EXPECT_EQ(geometry.screenFrame(), (ScreenRect{0, 0, 800, 600}));

  // Each panel frame is its size plus 2 × (panelMargin + flare) = 76 in width and panelMargin = 24
  // in height, centred on the zone and hanging from the top. For the expanded panel that is 360 +
  // 76 = 436 wide, at x = 400 - 218 = 182 and y = 600 - 160 = 440. The sizes grow from the zone:
  // 32 + 104 = 136 expanded height, 32 + 214 = 246 tray height and 180 + 2 × 34 = 248 ears width.
  EXPECT_EQ(geometry.expandedSize(), (ScreenSize{360, 136}));
  EXPECT_EQ(geometry.expandedFrame(), (ScreenRect{182, 440, 436, 160}));
  EXPECT_EQ(geometry.reviewSize(), (ScreenSize{660, 480}));
  EXPECT_EQ(geometry.reviewFrame(), (ScreenRect{32, 96, 736, 504}));
  EXPECT_EQ(geometry.traySize(), (ScreenSize{460, 246}));
  EXPECT_EQ(geometry.trayFrame(), (ScreenRect{132, 330, 536, 270}));
  EXPECT_EQ(geometry.earsSize(), (ScreenSize{248, 32}));
  EXPECT_EQ(geometry.earsFrame(), (ScreenRect{238, 544, 324, 56}));

  // With the zone itself as the panel, the pill's catcher is the zone shrunk by 2 on every side:
  // 180 - 4 = 176 by 32 - 4 = 28.
  EXPECT_EQ(geometry.catcherFrame(geometry.zone()), (ScreenRect{2, 2, 176, 28}));
  EXPECT_EQ(geometry.catcherCornerRadius(), 14);
}

TEST(NotchGeometry, HardwareNotchOnANineHundredBySixHundredDisplay) {
  const NotchGeometry geometry = displayWithNotch({0, 0, 900, 600}, 30, 380, 380);
  EXPECT_EQ(geometry.kind(), Kind::hardware);
  EXPECT_EQ(geometry.zone(), (ScreenRect{380, 570, 140, 30}));
  // The expanded panel keeps its 360 minimum width but its height follows the 30-high notch: 30 +
  // 104 + 24 = 158. The ears widen the 140 notch by 34 a side, so the ears frame is 208 + 76 = 284
  // wide.
  EXPECT_EQ(geometry.expandedFrame(), (ScreenRect{232, 442, 436, 158}));
  EXPECT_EQ(geometry.earsFrame(), (ScreenRect{308, 546, 284, 54}));
  // The hardware catcher is inset by catcherInset on the left, right and bottom but reaches the
  // notch's top: 140 - 8 = 132 wide and 30 - 4 = 26 high, with the smaller hardware corner radius.
  EXPECT_EQ(geometry.catcherFrame(geometry.zone()), (ScreenRect{4, 4, 132, 26}));
  EXPECT_EQ(geometry.catcherCornerRadius(), 6);
}

TEST(NotchGeometry, DisplayAtANegativeOrigin) {
  // Coordinates are absolute, so centring adds the frame's origin: zone x = -640 + (640 - 180) / 2
  // = -410, and the 624-wide review frame leaves 8 on each side, at x = -632.
  const NotchGeometry geometry = displayWithoutNotch({-640, 0, 640, 480});
  EXPECT_EQ(geometry.kind(), Kind::virtualPill);
  EXPECT_EQ(geometry.zone(), (ScreenRect{-410, 448, 180, 32}));
  EXPECT_EQ(geometry.reviewSize(), (ScreenSize{548, 384}));
  EXPECT_EQ(geometry.reviewFrame(), (ScreenRect{-632, 72, 624, 408}));
}

TEST(NotchGeometry, PanelsStayOnNarrowAndOffCentreDisplays) {
  struct Case {
    const char* name;
    NotchGeometry geometry;
    ScreenRect expectedTray;
  };
  // The 536 width is trayMinWidth 460 plus 76. Near the right edge, a tray centred on the notch at
  // 930 would reach 1198, so it moves left by 198 to x 464. A 30-high notch gives a height of 30 +
  // 214 + 24 = 268, against 270 for the 32-high pill.
  const Case cases[] = {
      // 536 points of tray panel on 400 points of display: full width, flush left.
      {"400-wide display", displayWithoutNotch({0, 0, 400, 300}), {0, 30, 400, 270}},
      {"400-wide display right of the main one", displayWithoutNotch({1000, 200, 400, 300}),
       {1000, 230, 400, 270}},
      // A notch near the right edge: the panel is pushed left to end at maxX.
      {"notch near the right edge", displayWithNotch({0, 0, 1000, 600}, 30, 880, 20),
       {464, 332, 536, 268}},
      // A notch near the left edge: the panel starts at minX.
      {"notch near the left edge", displayWithNotch({0, 0, 1000, 600}, 30, 20, 880),
       {0, 332, 536, 268}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenRect tray = c.geometry.trayFrame();
    EXPECT_EQ(tray, c.expectedTray);
    EXPECT_EQ(tray.maxY(), c.geometry.screenFrame().maxY()) << "hangs from the top edge";
    EXPECT_GE(tray.minX(), c.geometry.screenFrame().minX());
    EXPECT_LE(tray.maxX(), c.geometry.screenFrame().maxX());
  }
}

TEST(NotchGeometry, OnlyACompleteNotchWithWidthIsHardware) {
  const ScreenRect frame{0, 0, 900, 600};
  const ScreenRect left{0, 570, 380, 30};
  const ScreenRect right{520, 570, 380, 30};
  const ScreenRect wideLeft{0, 570, 450, 30};
  const ScreenRect wideRight{450, 570, 450, 30};
  struct Case {
    const char* name;
    double inset;
    std::optional<ScreenRect> left;
    std::optional<ScreenRect> right;
    Kind expected;
  };
  // Hardware needs a positive inset, both areas and a positive gap between them; every other case
  // falls back to the pill, centred at (900 - 180) / 2 = 360 here. The wide areas meet at x 450,
  // leaving zero width, and in the last case the right area starts at 400, before the left one
  // ends at 450.
  const Case cases[] = {
      {"both areas and an inset", 30, left, right, Kind::hardware},
      {"no inset", 0, left, right, Kind::virtualPill},
      {"only the left area", 30, left, std::nullopt, Kind::virtualPill},
      {"only the right area", 30, std::nullopt, right, Kind::virtualPill},
      {"areas leaving zero width", 30, wideLeft, wideRight, Kind::virtualPill},
      {"areas overlapping", 30, wideLeft, ScreenRect{400, 570, 500, 30}, Kind::virtualPill},
  };
  for (const Case& c : cases) {
    const NotchGeometry geometry(frame, c.inset, c.left, c.right);
    EXPECT_EQ(geometry.kind(), c.expected) << c.name;
    if (c.expected == Kind::virtualPill) {
      EXPECT_EQ(geometry.zone(), (ScreenRect{360, 568, 180, 32})) << c.name;
    }
  }
}

TEST(NotchGeometry, HardwareCatcherIsNeverNegative) {
  struct Case {
    double notchWidth;
    double inset;
    ScreenRect expected;
  };
  const Case cases[] = {
      {140, 30, {4, 4, 132, 26}},
      {8, 30, {4, 4, 0, 26}},
      {5, 30, {4, 4, 0, 26}},
      {140, 4, {4, 4, 132, 0}},
      {140, 2, {4, 4, 132, 0}},
      {1, 1, {4, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    // side splits the remaining width evenly, so the notch is centred and exactly notchWidth wide.
    // The catcher is notchWidth - 8 wide and inset - 4 high, clamped at zero: an 8- or 5-wide
    // notch gives width 0, and a 4- or 2-high inset gives height 0.
    const double side = (900 - c.notchWidth) / 2;
    const NotchGeometry geometry = displayWithNotch({0, 0, 900, 600}, c.inset, side, side);
    ASSERT_EQ(geometry.kind(), Kind::hardware);
    EXPECT_EQ(geometry.catcherFrame(geometry.zone()), c.expected)
        << c.notchWidth << " x " << c.inset;
  }
}

TEST(NotchGeometry, CatcherIsTheZoneInThePanelsCoordinates) {
  // catcherFrame puts the zone relative to the given panel's origin before insetting it: 310 - 238
  // + 2 = 74 and 568 - 544 + 2 = 26. For the notch it is 380 - 232 + 4 = 152 and 570 - 442 + 4 =
  // 132.
  const NotchGeometry pill = displayWithoutNotch({0, 0, 800, 600});
  // Zone (310, 568, 180, 32) inside the ears panel (238, 544, 324, 56).
  EXPECT_EQ(pill.catcherFrame(pill.earsFrame()), (ScreenRect{74, 26, 176, 28}));
  const NotchGeometry notch = displayWithNotch({0, 0, 900, 600}, 30, 380, 380);
  // Zone (380, 570, 140, 30) inside the expanded panel (232, 442, 436, 158).
  EXPECT_EQ(notch.catcherFrame(notch.expandedFrame()), (ScreenRect{152, 132, 132, 26}));
}

TEST(NotchGeometry, ContentFrameIsCentredAndHangsFromTheFrameTop) {
  // The content is the size widened by 2 × flare, centred across the frame and hung from its top:
  // 360 + 28 = 388 wide at x = 182 + (436 - 388) / 2 = 206, with y = 600 - 136 = 464. On the
  // second display it is 208 wide at x = -640 + 216 = -424, with y = 480 - 32 = 448.
  EXPECT_EQ(NotchGeometry::contentFrame({360, 136}, {182, 440, 436, 160}),
            (ScreenRect{206, 464, 388, 136}));
  EXPECT_EQ(NotchGeometry::contentFrame({180, 32}, {-640, 0, 640, 480}),
            (ScreenRect{-424, 448, 208, 32}));
}

TEST(NotchGeometry, EqualOnlyWithTheSameKindZoneAndScreen) {
  const NotchGeometry here = displayWithoutNotch({0, 0, 800, 600});
  EXPECT_EQ(here, displayWithoutNotch({0, 0, 800, 600}));
  // Same kind and zone, the display taller and reaching lower: it moved.
  const NotchGeometry moved = displayWithoutNotch({0, -100, 800, 700});
  // Both displays have maxY 600, so the pill lands in the same zone; only the screen frame
  // differs, and that alone makes them unequal.
  ASSERT_EQ(moved.zone(), here.zone());
  EXPECT_NE(moved, here);
  EXPECT_NE(displayWithNotch({0, 0, 900, 600}, 30, 380, 380),
            displayWithoutNotch({0, 0, 900, 600}));
}

// The expected numbers in the tests above are built from these values, so a change to one constant
// shows up here first, with its name.
TEST(NotchGeometry, NamedConstants) {
  EXPECT_EQ(NotchGeometry::pillSize, (ScreenSize{180, 32}));
  EXPECT_EQ(NotchGeometry::reviewMaxSize, (ScreenSize{660, 560}));
  EXPECT_EQ(NotchGeometry::expandedExtraHeight, 104);
  EXPECT_EQ(NotchGeometry::expandedMinWidth, 360);
  EXPECT_EQ(NotchGeometry::hardwareCornerRadius, 6);
  EXPECT_EQ(NotchGeometry::flare, 14);
  EXPECT_EQ(NotchGeometry::panelMargin, 24);
  EXPECT_EQ(NotchGeometry::catcherInset, 4);
  EXPECT_EQ(NotchGeometry::trayExtraHeight, 214);
  EXPECT_EQ(NotchGeometry::trayMinWidth, 460);
  EXPECT_EQ(NotchGeometry::earWidth, 34);
}

}  // namespace
}  // namespace velquin
