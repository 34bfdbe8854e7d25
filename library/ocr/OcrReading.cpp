// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrReading.h"

#include <algorithm>
#include <cmath>

#include "library/ocr/EngineImage.h"
#include "library/ocr/EngineMapping.h"
#include "library/ocr/TextScale.h"
#include "library/ocr/TextSkew.h"

namespace velquin::OcrReading {

std::vector<OCRPiece> read(OcrEngine& engine, const QImage& image, int sourceResolution) {
  QImage grey = EngineImage::prepare(image);
  if (grey.isNull()) return {};
  // The size before any turn or enlargement, the one the mapping takes engine boxes back to as
  // fractions.
  const QSize original = grey.size();
  QTransform toEngine;
  double scale = 1.0;
  // Past the pixel budget nothing is enlarged, and such a frame is read as it is.
  if (static_cast<std::int64_t>(grey.width()) * grey.height() < TextScale::kMaximumScaledPixels) {
    // With no slant the transform stays the identity.
    if (const double degrees = TextSkew::angleOf(grey); degrees != 0) {
      TextSkew::Upright upright = TextSkew::upright(grey, degrees);
      grey = std::move(upright.image);
      toEngine = upright.toUpright;
    }
    // The scale is judged on the upright image, whose size may differ from the prepared one.
    scale = TextScale::scaleFor(TextScale::componentHeights(grey), static_cast<std::int64_t>(grey.width()) * grey.height());
  }
  if (scale != 1.0) {
    const QSize size(static_cast<int>(std::lround(grey.width() * scale)),
                     static_cast<int>(std::lround(grey.height() * scale)));
    // The factor is the ratio of the rounded size, not `scale` itself, so boxes map exactly: width
    // 101 at 1.5 becomes 152 (151.5 rounded), a factor of about 1.505. Qt's *= applies it after
    // the skew turn.
    toEngine *= QTransform::fromScale(static_cast<double>(size.width()) / grey.width(),
                                      static_cast<double>(size.height()) / grey.height());
    grey = EngineImage::resampled(grey, size);
  }
  // The resolution is scaled alike: 96 at a scale of 1.5 becomes 144.
  return engine.recognize(grey, EngineMapping{original, toEngine}, static_cast<int>(std::lround(sourceResolution * scale)));
}

}  // namespace velquin::OcrReading
