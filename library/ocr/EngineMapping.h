// SPDX-License-Identifier: GPL-3.0-or-later
// How the picture handed to the recognition engine relates to the original image:
// the original, perhaps turned upright onto a larger canvas, then resampled.
//
// `toEngine` maps original pixel coordinates to engine pixel coordinates.
// toOriginal() maps a box in engine pixels (left, top, right, bottom; right and
// bottom exclusive) back to fractions of the original image: the smallest upright
// rectangle around the mapped box, widened outwards to whole original pixels (a
// box never cuts through a pixel its character was drawn on) and clipped to the
// image (a box on the blank part of a turned canvas gives an empty or clipped
// rectangle, never one outside the image).
// cropped() is the mapping of the part `region` (engine pixels) cut out of the
// engine's picture: its boxes, relative to the part, map to the same original
// places as the whole picture's.
#pragma once

#include <QRect>
#include <QSize>
#include <QTransform>

#include "library/documents/NormalizedRect.h"

namespace velquin {

struct EngineMapping {
  QSize original;
  QTransform toEngine;

  // The whole of an image of `size` resampled to `engineSize`.
  static EngineMapping resampled(QSize size, QSize engineSize);

  EngineMapping cropped(const QRect& region) const;

  NormalizedRect toOriginal(int left, int top, int right, int bottom) const;
};

}  // namespace velquin
