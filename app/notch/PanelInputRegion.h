// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a zone's panel that takes the pointer: the catcher and the visible
// notch shape of the phase, so the transparent margins let clicks through.
//
// of() is pure: the catcher (NotchGeometry::catcherFrame of the panel frame) and
// NotchGeometry::contentFrame of the phase's content size in the panel frame, each
// clipped to the panel, in panel-local y-down coordinates. Content sizes: the zone's
// own for idle and armed; the review size for review; the tray size for tray; the
// ears size for collecting and peek; the expanded size for every other phase.
// Rectangles that clip to nothing are left out.
#pragma once

#include <QRectF>

#include <vector>

#include "app/core/NotchPhase.h"
#include "library/notch/NotchGeometry.h"

namespace velquin::PanelInputRegion {

std::vector<QRectF> of(const NotchGeometry& geometry, const NotchPhase& phase,
                       const ScreenRect& panelFrame);

// The content size a phase shows, as above.
ScreenSize contentSize(const NotchGeometry& geometry, const NotchPhase& phase);

}  // namespace velquin::PanelInputRegion
