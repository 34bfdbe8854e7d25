// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/EnginePicture.h"

#include <cmath>

#include "library/ocr/EngineImage.h"
#include "library/ocr/TextScale.h"
#include "library/ocr/TextSkew.h"

namespace velquin {

EnginePicture EnginePicture::of(const QImage& frame, int declaredResolution) {
  EnginePicture picture;
  picture.resolution = declaredResolution;
  picture.grey = EngineImage::prepare(frame);
  if (picture.grey.isNull()) return picture;
  const QSize original = picture.grey.size();
  QTransform toEngine;
  // Skew and scale are only measured below the pixel budget; above it scale stays 1 and resolution
  // stays the declared one.
  if (static_cast<std::int64_t>(original.width()) * original.height() < TextScale::kMaximumScaledPixels) {
    if (const double degrees = TextSkew::angleOf(picture.grey); degrees != 0) {
      TextSkew::Upright upright = TextSkew::upright(picture.grey, degrees);
      picture.grey = std::move(upright.image);
      // toUpright maps frame pixels to the turned picture; the enlargement below is composed after
      // it.
      toEngine = upright.toUpright;
    }
    std::vector<int> heights = TextScale::componentHeights(picture.grey);
    picture.scale = TextScale::scaleFor(heights, static_cast<std::int64_t>(picture.grey.width()) * picture.grey.height());
    picture.resolution =
        TextScale::resolutionFor(std::move(heights), picture.scale, static_cast<int>(std::lround(declaredResolution * picture.scale)));
  }
  if (picture.scale != 1.0) {
    const QSize size(static_cast<int>(std::lround(picture.grey.width() * picture.scale)),
                     static_cast<int>(std::lround(picture.grey.height() * picture.scale)));
    // The factors come from the rounded size rather than `scale`, so the mapping matches the
    // resampled pixels; e.g. 101 pixels at 1.5 round to 152, a factor of 152 / 101.
    toEngine *= QTransform::fromScale(static_cast<double>(size.width()) / picture.grey.width(),
                                      static_cast<double>(size.height()) / picture.grey.height());
    picture.grey = EngineImage::resampled(picture.grey, size);
  }
  // `original` is the prepared picture's size before any turning, the same as the frame's, so
  // boxes map back to frame pixels.
  picture.mapping = EngineMapping{original, toEngine};
  return picture;
}

}  // namespace velquin
