// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/DecodedFrame.h"

#include <QColorSpace>

#include <optional>

#include "library/images/ImageLimits.h"
#include "library/images/GifInfo.h"

namespace velquin {

QImage finishDecodedFrame(QImage frame) {
  if (frame.colorSpace().isValid()) {
    frame.convertToColorSpace(QColorSpace::SRgb);
    frame.setColorSpace(QColorSpace());
  }
  // In place where the pixel size stays (ARGB32 to premultiplied), so that a
  // full-size frame is not held twice.
  frame.convertTo(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return frame;
}

bool exceedsPixelLimit(QImageReader& reader) {
  const QSize stored = reader.size();
  if (stored.isValid() && qint64{stored.width()} * stored.height() > kMaxFramePixels) return true;
  if (reader.format() != "gif" || reader.fileName().isEmpty()) return false;
  const std::optional<GifAnimation> gif = GifInfo::readFile(reader.fileName());
  return gif && static_cast<qint64>(gif->canvasWidth) * static_cast<qint64>(gif->canvasHeight) > kMaxFramePixels;
}

}  // namespace velquin
