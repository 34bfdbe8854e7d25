// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion between the design's y-up screen coordinates and Qt's y-down
// virtual desktop.
//
// Rectangles: y_up = -(y_down + height), which is its own inverse. Points:
// y_up = -y_down. A rectangle in a panel's own y-up coordinates becomes panel-local
// y-down with y_down = panelHeight - (y_up + height). Nothing is rounded: frames are
// compared exactly after conversion. rectText() writes a y-up rectangle as Qt sees
// it, "(x, y, w, h)" in whole numbers, the form xwininfo reports.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include "library/notch/ScreenRect.h"

namespace velquin {

struct ScreenPoint {
  double x = 0;
  double y = 0;

  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

namespace DesignCoordinates {

ScreenRect fromQt(const QRectF& rect);
QRectF toQt(const ScreenRect& rect);
ScreenPoint fromQt(const QPointF& point);
QPointF toQt(const ScreenPoint& point);
QRectF panelLocal(const ScreenRect& localRect, double panelHeight);
QString rectText(const ScreenRect& rect);

}  // namespace DesignCoordinates
}  // namespace velquin
