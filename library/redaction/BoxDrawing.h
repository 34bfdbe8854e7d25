// SPDX-License-Identifier: GPL-3.0-or-later
// Burns opaque black boxes into a decoded image.
//
// The canvas has the image's size: Format_ARGB32_Premultiplied starting fully
// transparent when alpha is kept, otherwise Format_RGB32 filled with opaque white,
// so transparent parts of the original become white. The image is drawn over the
// whole canvas. Each box, in the order given, becomes the pixel rectangle
// (x·W, y·H, width·W, height·H) measured from the top left (no flip), padded on all
// four sides by max(0.15 × its shorter pixel side, 2) (the thickness of its text
// line, whether the text stands upright or sideways), rounded outwards (left and top
// floored, right and bottom ceiled), clipped to the canvas and filled with opaque
// black (0, 0, 0, 255) by replacing the pixels, without antialiasing, so that no
// half-covered edge pixel keeps part of a glyph. A box with a coordinate that is
// not a finite number blackens the whole canvas: its extent is unknown, and
// covering too much is the only safe guess. Nothing comes back when the image is
// null or no canvas of its size can be allocated.
//
// An image already in the canvas's format (RGB32 without alpha, or
// ARGB32_Premultiplied with alpha), or in ARGB32 with alpha kept, is its own
// canvas and keeps its format: the boxes are burnt into it in place, which gives
// the same pixels without a second full-size bitmap.
#pragma once

#include <QImage>

#include <optional>
#include <vector>

#include "library/documents/NormalizedRect.h"

namespace velquin::Redactor {

std::optional<QImage> drawBoxes(QImage image, const std::vector<NormalizedRect>& boxes,
                                bool keepAlpha);

}  // namespace velquin::Redactor
