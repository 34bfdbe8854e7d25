// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/DragGesture.h"

#include <algorithm>
#include <cmath>

namespace velquin {

bool DragGesture::move(QPointF point, bool hasUrl) {
  if (!hasUrl || !pressPoint_) {
    return false;
  }
  const QPointF delta = point - *pressPoint_;
  // Straight-line distance: a move of (2, 2) is about 2.83 and starts nothing. The press stays
  // remembered, so a later move may still start the drag.
  if (std::hypot(delta.x(), delta.y()) < threshold) {
    return false;
  }
  pressPoint_.reset();
  return true;
}

QSizeF dragImageSize(double width, double height) {
  constexpr double box = 72;
  // The scale is set by the longer side. 144 x 36 scales by 0.5 to 72 x 18, and 36 x 18 scales by
  // 2 to 72 x 36.
  const double scale = std::min(box / std::max(width, 1.0), box / std::max(height, 1.0));
  return QSizeF(width * scale, height * scale);
}

}  // namespace velquin
