// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchShape.h"

#include <algorithm>

namespace velquin {

NotchShape::Radii NotchShape::radii(const QRectF& rect, double flare, double bottomRadius) {
  const double w = rect.width();
  const double h = rect.height();
  // The flare is the smallest of the asked flare, a quarter of the width and half the height. For
  // a 40 x 20 rect with flare 14, that is min(14, 10, 10) = 10. The max with 0 keeps an empty rect
  // at 0.
  const double r = std::max(0.0, std::min(std::min(flare, w * 0.25), h * 0.5));
  // The bottom radius fits between the flares and below them. In the 40 x 20 example, min(26, (40
  // − 20) / 2, 20 − 10) = 10.
  const double b = std::max(0.0, std::min(std::min(bottomRadius, (w - 2 * r) * 0.5), h - r));
  return {r, b};
}

QPainterPath NotchShape::path(const QRectF& rect, double flare, double bottomRadius) {
  const auto [r, b] = radii(rect, flare, bottomRadius);
  const double minX = rect.left();
  const double maxX = rect.left() + rect.width();
  const double minY = rect.top();
  const double maxY = rect.top() + rect.height();
  QPainterPath path;
  // Starts at the top-left corner and curves in and down to the flare's depth. It then runs down
  // the left side, rounds both bottom corners, climbs the right side and flares back out to the
  // top-right corner. closeSubpath closes the top edge.
  path.moveTo(minX, minY);
  path.quadTo(minX + r, minY, minX + r, minY + r);
  path.lineTo(minX + r, maxY - b);
  path.quadTo(minX + r, maxY, minX + r + b, maxY);
  path.lineTo(maxX - r - b, maxY);
  path.quadTo(maxX - r, maxY, maxX - r, maxY - b);
  path.lineTo(maxX - r, minY + r);
  path.quadTo(maxX - r, minY, maxX, minY);
  path.closeSubpath();
  return path;
}

}  // namespace velquin
