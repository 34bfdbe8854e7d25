// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/EngineMapping.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace velquin {

EngineMapping EngineMapping::resampled(QSize size, QSize engineSize) {
  // One scale factor per axis; e.g. 800 x 600 to 1600 x 1200 gives 2 on both.
  return {size, QTransform::fromScale(static_cast<double>(engineSize.width()) / size.width(),
                                      static_cast<double>(engineSize.height()) / size.height())};
}

EngineMapping EngineMapping::cropped(const QRect& region) const {
  // In QTransform the left factor applies first, so points go to the engine and are then shifted:
  // the engine point (region.left, region.top) becomes (0, 0).
  return {original, toEngine * QTransform::fromTranslate(-region.left(), -region.top())};
}

NormalizedRect EngineMapping::toOriginal(int left, int top, int right, int bottom) const {
  // mapRect returns the bounding rectangle of the mapped corners, so a box from a turned picture
  // comes back as an upright rectangle.
  const QRectF mapped = toEngine.inverted().mapRect(QRectF(left, top, right - left, bottom - top));
  const double width = original.width();
  const double height = original.height();
  // The epsilon keeps a box edge that lands on a pixel edge from widening by a pixel.
  const double x0 = std::clamp(std::floor(mapped.left() + 1e-6), 0.0, width);
  const double y0 = std::clamp(std::floor(mapped.top() + 1e-6), 0.0, height);
  // The far edge is clamped from x0 (and y0 below), so width and height are never negative.
  const double x1 = std::clamp(std::ceil(mapped.right() - 1e-6), x0, width);
  const double y1 = std::clamp(std::ceil(mapped.bottom() - 1e-6), y0, height);
  return {x0 / width, y0 / height, (x1 - x0) / width, (y1 - y0) / height};
}

}  // namespace velquin
