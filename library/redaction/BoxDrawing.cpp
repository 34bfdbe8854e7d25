// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/BoxDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velquin::Redactor {

namespace {

// Tests all four fields, so a NaN or infinity in any of them counts as an unknown extent.
bool isFinite(const NormalizedRect& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height);
}

// The padded, outward-rounded pixel rectangle of `box`, clipped to width × height;
// empty when nothing of it lies on the canvas.
QRect pixelRect(const NormalizedRect& box, int width, int height) {
  // A box with an unknown extent returns the whole canvas, so it is blackened entirely rather than
  // guessed at.
  if (!isFinite(box)) return QRect(0, 0, width, height);
  double left = box.x * width;
  double top = box.y * height;
  double boxWidth = box.width * width;
  double boxHeight = box.height * height;
  // A negative extent is turned into a positive one by moving the origin, e.g. x = 0.5, width =
  // −0.2 on a 1000-pixel-wide canvas gives left 500 and boxWidth −200, which become left 300 and
  // boxWidth 200.
  if (boxWidth < 0) {
    left += boxWidth;
    boxWidth = -boxWidth;
  }
  if (boxHeight < 0) {
    top += boxHeight;
    boxHeight = -boxHeight;
  }
  // The padding follows the thickness of the text line, its short side: a box
  // on sideways text is as tall as the value is long.
  const double padding = std::max(0.15 * std::min(boxWidth, boxHeight), 2.0);
  // Worked example on 1000×800: x 0.1, y 0.2, width 0.3, height 0.05 give left 100, top 160,
  // boxWidth 300 and boxHeight 40; padding is max(6, 2) = 6, so the edges become 94, 154, 406 and
  // 206. The clamps run on doubles, so a huge finite coordinate is clamped before any conversion
  // to int.
  const double clippedLeft = std::clamp(std::floor(left - padding), 0.0, double(width));
  const double clippedTop = std::clamp(std::floor(top - padding), 0.0, double(height));
  const double clippedRight = std::clamp(std::ceil(left + boxWidth + padding), 0.0, double(width));
  const double clippedBottom =
      std::clamp(std::ceil(top + boxHeight + padding), 0.0, double(height));
  // A box lying wholly off the canvas clamps both edges of an axis to the same border and comes
  // back empty, which drawBoxes skips.
  if (clippedRight <= clippedLeft || clippedBottom <= clippedTop) return QRect();
  // The two-point QRect constructor includes both corners, so the exclusive right and bottom lose
  // one, e.g. 94..406 gives pixels 94 to 405, a width of 312.
  return QRect(QPoint(int(clippedLeft), int(clippedTop)),
               QPoint(int(clippedRight) - 1, int(clippedBottom) - 1));
}

}  // namespace

std::optional<QImage> drawBoxes(QImage image, const std::vector<NormalizedRect>& boxes,
                                bool keepAlpha) {
  if (image.isNull()) return std::nullopt;
  const int width = image.width();
  const int height = image.height();
  const QImage::Format format =
      keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;

  // ARGB32 is accepted in place only when alpha is kept, because painting into it changes no
  // pixels that matter.
  const bool inPlace =
      image.format() == format || (keepAlpha && image.format() == QImage::Format_ARGB32);
  QImage canvas;
  if (inPlace) {
    canvas = std::move(image);
    // The pixel data may be shared with another QImage, so it is made private before painting, and
    // the canvas is checked again before it is used.
    canvas.detach();
    if (canvas.isNull()) return std::nullopt;
  } else {
    canvas = QImage(width, height, format);
    if (canvas.isNull()) return std::nullopt;
    // The fill comes first, so the image's transparent parts end up white without alpha, or stay
    // transparent with it.
    canvas.fill(keepAlpha ? QColor(Qt::transparent) : QColor(Qt::white));
  }

  QPainter painter;
  // If the painter cannot be opened on the canvas, the result is nothing rather than an image
  // without boxes.
  if (!painter.begin(&canvas)) return std::nullopt;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Both rectangles have the image's size, so this copies without scaling, blended over the fill.
  if (!inPlace) painter.drawImage(QRect(0, 0, width, height), image);
  // Set only after the image is drawn: from here the boxes replace pixels instead of blending, but
  // had this mode applied to drawImage, transparent source pixels would have erased the white
  // fill.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const NormalizedRect& box : boxes) {
    const QRect rect = pixelRect(box, width, height);
    if (!rect.isEmpty()) painter.fillRect(rect, QColor(0, 0, 0, 255));
  }
  painter.end();
  return canvas;
}

}  // namespace velquin::Redactor
