// SPDX-License-Identifier: GPL-3.0-or-later
// The one shape in which decoded image frames leave the loaders.
//
// finishDecodedFrame() converts a frame with a valid colour space to sRGB and then
// drops the colour space, so that no ICC profile can reach an encoded copy, and
// returns ARGB32_Premultiplied when the frame has an alpha channel and RGB32
// otherwise. exceedsPixelLimit() tells whether what the reader's next decode may
// allocate is over the library's pixel limit: the stored size, and for a GIF the
// canvas that holds its logical screen and every image's rectangle.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>

namespace velquin {

QImage finishDecodedFrame(QImage frame);

bool exceedsPixelLimit(QImageReader& reader);

}  // namespace velquin
