// SPDX-License-Identifier: GPL-3.0-or-later
// What the two ears beside the notch share: their boxes and the ear thumbnail.
//
// The ears are the outer 34 px on each side of the widget, the zone's height tall
// and vertically centred. An ear thumbnail is the image fitted (aspect kept, all
// of it shown) in at most 24 x (zone height - 12), centred in its ear, with
// corners of 3 and a 0.5 px border at 25 % white drawn inside them.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace velquin {

constexpr qreal earWidth = 34;

QRectF leftEar(const QRectF& bounds, qreal zoneHeight);
QRectF rightEar(const QRectF& bounds, qreal zoneHeight);

// The rectangle the thumbnail takes in `ear`.
QRectF earThumbnailRect(const QSizeF& imageSize, const QRectF& ear, qreal zoneHeight);
void paintEarThumbnail(QPainter& painter, const QImage& image, const QRectF& ear, qreal zoneHeight);

}  // namespace velquin
