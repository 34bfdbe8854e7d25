// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/notch/NotchGeometry.h"

#include <algorithm>

namespace velquin {

NotchGeometry::NotchGeometry(const ScreenRect& screenFrame, double topInset,
                             const std::optional<ScreenRect>& auxiliaryTopLeftArea,
                             const std::optional<ScreenRect>& auxiliaryTopRightArea)
    : kind_(Kind::virtualPill), screenFrame_(screenFrame) {
  if (topInset > 0 && auxiliaryTopLeftArea && auxiliaryTopRightArea) {
    // The notch is the screen width left after both auxiliary areas; e.g. a 1512-point screen with
    // two 644-point areas leaves 224 points.
    const double notchWidth =
        screenFrame.width - auxiliaryTopLeftArea->width - auxiliaryTopRightArea->width;
    if (notchWidth > 0) {
      kind_ = Kind::hardware;
      // The zone starts just right of the left area and reaches topInset points down from the top
      // edge, since y grows upwards.
      zone_ = {screenFrame.minX() + auxiliaryTopLeftArea->width, screenFrame.maxY() - topInset,
               notchWidth, topInset};
      return;
    }
  }
  // Example: a 1440 x 900 frame at the origin gives a pill at x 720 - 90 = 630, y 900 - 32 = 868.
  zone_ = {screenFrame.midX() - pillSize.width / 2, screenFrame.maxY() - pillSize.height,
           pillSize.width, pillSize.height};
}

ScreenSize NotchGeometry::expandedSize() const {
  // Grows the zone by 120 but never below expandedMinWidth: a 180-point pill gives 300, raised to
  // 360; a 300-point notch gives 420.
  return {std::max(zone_.width + 120, expandedMinWidth), zone_.height + expandedExtraHeight};
}

ScreenSize NotchGeometry::reviewSize() const {
  // Width is the screen width less 92, capped at reviewMaxSize.width but never narrower than the
  // zone; height is at most 80% of the screen height.
  return {std::max(zone_.width, std::min(screenFrame_.width - 92, reviewMaxSize.width)),
          std::min(screenFrame_.height * 0.8, reviewMaxSize.height)};
}

ScreenSize NotchGeometry::traySize() const {
  return {std::max(zone_.width + 160, trayMinWidth), zone_.height + trayExtraHeight};
}

ScreenSize NotchGeometry::earsSize() const {
  return {zone_.width + 2 * earWidth, zone_.height};
}

ScreenRect NotchGeometry::expandedFrame() const { return panelFrame(expandedSize()); }
ScreenRect NotchGeometry::reviewFrame() const { return panelFrame(reviewSize()); }
ScreenRect NotchGeometry::trayFrame() const { return panelFrame(traySize()); }
ScreenRect NotchGeometry::earsFrame() const { return panelFrame(earsSize()); }

ScreenRect NotchGeometry::panelFrame(const ScreenSize& content) const {
  // Flare and margin are added on both sides; e.g. 360 points of content give 360 + 28 + 48 = 436.
  double width = content.width + 2 * flare + 2 * panelMargin;
  if (screenFrame_.width < width) {
    width = screenFrame_.width;
  }
  // Height takes one margin, not two, and the y below puts the panel's top exactly on the screen's
  // top edge.
  const double height = content.height + panelMargin;
  double x = zone_.midX() - width / 2;
  if (screenFrame_.maxX() - width < x) {
    x = screenFrame_.maxX() - width;
  }
  if (x <= screenFrame_.minX()) {
    x = screenFrame_.minX();
  }
  return {x, screenFrame_.maxY() - height, width, height};
}

ScreenRect NotchGeometry::catcherFrame(const ScreenRect& panelFrame) const {
  // Moves the zone from screen coordinates into the panel's by subtracting the panel's origin.
  const ScreenRect local{zone_.x - panelFrame.minX(), zone_.y - panelFrame.minY(), zone_.width,
                         zone_.height};
  if (kind_ == Kind::virtualPill) {
    // The pill's catcher shrinks 2 points on every side: a 180 x 32 pill gives 176 x 28.
    return {local.x + 2, local.y + 2, local.width - 4, local.height - 4};
  }
  // Raising y by the inset while shrinking the height by one inset leaves the top edge where it
  // was, so a hardware catcher is inset left, right and bottom only.
  return {local.x + catcherInset, local.y + catcherInset,
          std::max(local.width - 2 * catcherInset, 0.0),
          std::max(local.height - catcherInset, 0.0)};
}

double NotchGeometry::catcherCornerRadius() const {
  if (kind_ == Kind::virtualPill) {
    // Half the catcher's height, so the pill's catcher has fully round ends: (32 - 4) / 2 = 14.
    return (zone_.height - 4) / 2;
  }
  return hardwareCornerRadius;
}

ScreenRect NotchGeometry::contentFrame(const ScreenSize& size, const ScreenRect& frame) {
  const double width = size.width + 2 * flare;
  return {frame.midX() - width / 2, frame.maxY() - size.height, width, size.height};
}

}  // namespace velquin
