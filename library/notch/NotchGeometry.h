// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes and frames of one display's notch zone.
//
// Screen coordinates: points, y growing upwards, a display's top edge at its
// frame's maxY. The zone is the display's hardware notch when it has one (a top
// inset above 0, both auxiliary top areas given, and width left between them),
// else a 180 x 32 virtual pill centred at the top edge. Every panel frame hangs
// from the display's top edge, is centred on the zone, is never wider than the
// display, and is pushed back on screen at the right edge and then the left edge
// (the left bound wins). Every member is a pure function of kind, zone and
// screenFrame; nothing fails. Two geometries are equal when all three are equal.
#pragma once

#include <optional>

#include "library/notch/ScreenRect.h"

namespace velquin {

class NotchGeometry {
 public:
  enum class Kind { hardware, virtualPill };

  static constexpr ScreenSize pillSize{180, 32};
  static constexpr double expandedExtraHeight = 104;
  static constexpr double expandedMinWidth = 360;
  static constexpr double hardwareCornerRadius = 6;
  static constexpr double flare = 14;
  static constexpr double panelMargin = 24;
  static constexpr double catcherInset = 4;
  static constexpr ScreenSize reviewMaxSize{660, 560};
  static constexpr double trayExtraHeight = 214;
  static constexpr double trayMinWidth = 460;
  static constexpr double earWidth = 34;

  // `topInset` is the top inset of the display's safe area; the auxiliary areas
  // are the unobscured areas left and right of a notch, absent without one.
  NotchGeometry(const ScreenRect& screenFrame, double topInset,
                const std::optional<ScreenRect>& auxiliaryTopLeftArea,
                const std::optional<ScreenRect>& auxiliaryTopRightArea);

  Kind kind() const { return kind_; }
  const ScreenRect& zone() const { return zone_; }
  const ScreenRect& screenFrame() const { return screenFrame_; }

  // Content sizes of the notch in its four grown states.
  ScreenSize expandedSize() const;
  ScreenSize reviewSize() const;
  ScreenSize traySize() const;
  ScreenSize earsSize() const;

  // Panel frames, in screen coordinates, for those sizes.
  ScreenRect expandedFrame() const;
  ScreenRect reviewFrame() const;
  ScreenRect trayFrame() const;
  ScreenRect earsFrame() const;

  // The drop catcher in the coordinates of the panel whose screen frame is
  // `panelFrame`; its width and height are never negative.
  ScreenRect catcherFrame(const ScreenRect& panelFrame) const;
  double catcherCornerRadius() const;

  // The visible notch shape for content of `size` in a panel at `frame`: the
  // content width plus twice the flare, centred on the frame, top edge at its top.
  static ScreenRect contentFrame(const ScreenSize& size, const ScreenRect& frame);

  friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;

 private:
  ScreenRect panelFrame(const ScreenSize& content) const;

  Kind kind_;
  ScreenRect zone_;
  ScreenRect screenFrame_;
};

}  // namespace velquin
