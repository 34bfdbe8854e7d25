// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/PanelInputRegion.h"

#include "app/notch/DesignCoordinates.h"

namespace velquin::PanelInputRegion {

// Groups phases as NotchPanelController::panelFrame does, so the input region matches the frame
// the controller gives the phase.
ScreenSize contentSize(const NotchGeometry& geometry, const NotchPhase& phase) {
  switch (phase.kind()) {
    case NotchPhase::Kind::idle:
    case NotchPhase::Kind::armed:
      return geometry.zone().size();
    case NotchPhase::Kind::review:
      return geometry.reviewSize();
    case NotchPhase::Kind::tray:
      return geometry.traySize();
    case NotchPhase::Kind::collecting:
    case NotchPhase::Kind::peek:
      return geometry.earsSize();
    default:
      return geometry.expandedSize();
  }
}

std::vector<QRectF> of(const NotchGeometry& geometry, const NotchPhase& phase,
                       const ScreenRect& panelFrame) {
  const ScreenRect content =
      NotchGeometry::contentFrame(contentSize(geometry, phase), panelFrame);
  // Moves the content to the panel's own origin, like the catcher frame; panelLocal then flips
  // each rect to y-down using the panel height.
  const ScreenRect localContent{content.x - panelFrame.x, content.y - panelFrame.y,
                                content.width, content.height};
  const QRectF panel(0, 0, panelFrame.width, panelFrame.height);
  std::vector<QRectF> region;
  for (const ScreenRect& local : {geometry.catcherFrame(panelFrame), localContent}) {
    const QRectF clipped =
        DesignCoordinates::panelLocal(local, panelFrame.height).intersected(panel);
    // A rect that falls wholly outside the panel clips to nothing and is left out.
    if (!clipped.isEmpty()) region.push_back(clipped);
  }
  return region;
}

}  // namespace velquin::PanelInputRegion
