// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/Ears.h"

#include <QPainter>

#include <algorithm>

#include "app/theme/Theme.h"

namespace velquin {

// The box is earWidth wide from the bounds' left edge and zoneHeight tall, centred on the bounds'
// vertical middle. It reaches outside the bounds when zoneHeight exceeds their height.
QRectF leftEar(const QRectF& bounds, qreal zoneHeight) {
  return {bounds.left(), bounds.center().y() - zoneHeight / 2, earWidth, zoneHeight};
}

QRectF rightEar(const QRectF& bounds, qreal zoneHeight) {
  return {bounds.right() - earWidth, bounds.center().y() - zoneHeight / 2, earWidth, zoneHeight};
}

// The room is earWidth - 10 by zoneHeight - 12, clamped at zero. For example, a 100 x 50 image in
// a 24 x 20 room scales to 24 x 12. An empty image gives an empty rectangle at the ear's centre.
QRectF earThumbnailRect(const QSizeF& imageSize, const QRectF& ear, qreal zoneHeight) {
  const QSizeF room(earWidth - 10, std::max<qreal>(0, zoneHeight - 12));
  const QSizeF fitted = imageSize.isEmpty() ? QSizeF() : imageSize.scaled(room, Qt::KeepAspectRatio);
  return {ear.center().x() - fitted.width() / 2, ear.center().y() - fitted.height() / 2, fitted.width(),
          fitted.height()};
}

void paintEarThumbnail(QPainter& painter, const QImage& image, const QRectF& ear, qreal zoneHeight) {
  const QRectF box = earThumbnailRect(QSizeF(image.size()), ear, zoneHeight);
  // An empty image or a room of zero height leaves an empty box, and nothing is drawn.
  if (box.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipPath(roundedRect(box, 3));
  painter.drawImage(box, image);
  // The clip is dropped before the border. Its 0.5 px stroke is inset by half its width so it lies
  // inside the box.
  painter.setClipping(false);
  painter.setPen(QPen(white(0.25), 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(roundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 2.75));
  painter.restore();
}

}  // namespace velquin
