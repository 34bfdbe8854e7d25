// SPDX-License-Identifier: GPL-3.0-or-later
// The X window facilities a notch panel needs beyond Qt, on Qt's own X connection.
//
// All are no-ops (or answer true for compositorRuns) when the program does not run
// on X11. compositorRuns() asks whether _NET_WM_CM_S0 has an owner, a round trip.
// setInputRegion() makes the rectangles (window coordinates, device pixels after
// scaling by the window's ratio, rounded outwards) the only part of the window
// that takes pointer input; setBoundingRegion() does the same for the drawn part,
// and an empty optional restores the full window. GUI thread only.
#pragma once

#include <QRectF>
#include <QWindow>

#include <optional>
#include <vector>

namespace velquin::X11WindowShape {

bool compositorRuns();
void setInputRegion(QWindow& window, const std::vector<QRectF>& rects);
void setBoundingRegion(QWindow& window, const std::optional<std::vector<QRectF>>& rects);

}  // namespace velquin::X11WindowShape
