// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a frame that the recognition engine reads, made the way the
// engine reads small text best.
//
// of():
//   1. prepares the frame (EngineImage::prepare: grey, on white, dark themes
//      inverted, the light of differing surfaces evened);
//   2. turns it upright when its text lines slant (TextSkew, measured on that
//      evened picture: photographed and scanned pages);
//   3. enlarges it by TextScale::scaleFor() of its component heights (Lanczos),
//      so that screen text of 11 to 16 pixels reaches the engine at a size it
//      reads reliably.
// Steps 2 and 3 are left out for a frame of TextScale::kMaximumScaledPixels or
// more, which could not be enlarged anyway, so the extra memory of a picture
// stays within a few copies of that budget. `mapping` takes the engine's boxes
// back to the frame; `scale` is the enlargement. `resolution` is the one the
// engine reads the picture at: judged from its letters (TextScale::resolutionFor),
// whatever the frame declares; for a frame whose letters are not measured,
// `declaredResolution` grown by the enlargement. A null or empty frame gives a
// null picture. Pure; safe to call from any thread, outside the engine's lock.
#pragma once

#include <QImage>

#include "library/ocr/EngineMapping.h"

namespace velquin {

struct EnginePicture {
  QImage grey;
  EngineMapping mapping;
  double scale = 1.0;
  int resolution = 0;

  static EnginePicture of(const QImage& frame, int declaredResolution);
};

}  // namespace velquin
