// SPDX-License-Identifier: GPL-3.0-or-later
// The notch body's outline inside a rectangle (y growing downwards).
//
// Concave quadratic flares at both top corners carry the body out into the top
// edge; quadratic curves round the bottom corners. The flare is clamped to a
// quarter of the width and half the height, the bottom radius to half the width
// left between the flares and the height below them; neither is ever negative,
// also for an empty rectangle.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace velquin {

class NotchShape {
 public:
  struct Radii {
    double flare = 0;
    double bottom = 0;
  };

  // The radii actually drawn in `rect`.
  static Radii radii(const QRectF& rect, double flare, double bottomRadius);
  static QPainterPath path(const QRectF& rect, double flare, double bottomRadius);
};

}  // namespace velquin
