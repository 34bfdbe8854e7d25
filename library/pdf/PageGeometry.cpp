// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/images/ImageLimits.h"

namespace velquin::PageGeometry {

// % keeps the dividend's sign, so -90 % 360 is -90 and is lifted to 270, while 450 gives 90.
int normalizedRotation(int degrees) {
  const int remainder = degrees % 360;
  return remainder < 0 ? remainder + 360 : remainder;
}

int rotationDegrees(Poppler::Page::Orientation orientation) {
  switch (orientation) {
    case Poppler::Page::Landscape:
      return 90;
    case Poppler::Page::UpsideDown:
      return 180;
    case Poppler::Page::Seascape:
      return 270;
    case Poppler::Page::Portrait:
      break;
  }
  // Portrait, and any other value, gives no rotation.
  return 0;
}

// Scales the longer side to kAutomaticLongSide, but never above kMaximumPixelsPerPoint.
double automaticScale(QSizeF rotatedSize) {
  return std::min(kAutomaticLongSide / std::max(rotatedSize.width(), rotatedSize.height()), kMaximumPixelsPerPoint);
}

QSize renderPixelSize(QSizeF rotatedSize, double scale) {
  return QSize(static_cast<int>(std::lround(rotatedSize.width() * scale)),
               static_cast<int>(std::lround(rotatedSize.height() * scale)));
}

std::optional<QSize> renderableSize(QSizeF rotatedSize, double scale) {
  // The test is written negated so that NaN sides, whose comparisons are false, are refused too.
  if (!(rotatedSize.width() > 0 && rotatedSize.height() > 0)) return std::nullopt;
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const double width = std::round(rotatedSize.width() * scale);
  const double height = std::round(rotatedSize.height() * scale);
  // The product is taken in double so it cannot overflow an int, and infinite sides fail the int
  // bound; for example, 612 x 792 at scale 2 gives 1224 x 1584, which is 1,938,816 pixels.
  if (width < 1 || height < 1 || width > std::numeric_limits<int>::max() ||
      height > std::numeric_limits<int>::max() || width * height > static_cast<double>(kMaxFramePixels)) {
    return std::nullopt;
  }
  return renderPixelSize(rotatedSize, scale);
}

}  // namespace velquin::PageGeometry
