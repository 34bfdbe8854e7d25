// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/DecodedFrame.h"

#include <QColorSpace>

#include "library/documents/ImageLimits.h"

namespace velquin {

// Pixels are converted to sRGB and the colour-space tag is then cleared, so later stages see
// untagged sRGB. The output format depends only on whether an alpha channel exists.
QImage finishDecodedFrame(QImage frame) {
  if (frame.colorSpace().isValid()) {
    frame.convertToColorSpace(QColorSpace::SRgb);
    frame.setColorSpace(QColorSpace());
  }
  return frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

bool exceedsPixelLimit(QSize storedSize) {
  // Each side is widened to 64 bits before the multiply, because 70000 x 70000 = 4.9e9 overflows
  // int. Invalid sizes, such as negative ones, never count as too large.
  return storedSize.isValid() && qint64{storedSize.width()} * storedSize.height() > kMaxFramePixels;
}

}  // namespace velquin
