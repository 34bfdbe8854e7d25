// SPDX-License-Identifier: GPL-3.0-or-later
// Quarter turns between a stored picture and its upright view.
//
// A turn is a clockwise angle of 0, 90, 180 or 270 degrees (normalised() folds
// any multiple of 90, negative ones included, into that range): turning the
// stored picture clockwise by it stands its text upright. The upright view of a
// W x H picture turned by 90 or 270 is H x W.
//
// turnedBox() maps a box given as fractions of a picture to the fractions of
// the same ink in that picture turned clockwise by `degrees`; turning by
// 360 - degrees maps it back exactly. storedRect() gives the pixel rectangle of
// the stored picture (of size `stored`) that becomes the pixel rectangle
// `upright` of its upright view (the view's rectangle, clipped to it). uprightPart()
// is that part of `stored`, copied and turned upright, carrying the stored
// picture's resolution; with a turn of 0 and the whole width it shares the
// stored pixels instead of copying them. A part that cannot be allocated gives a
// null image. Pure functions, safe from any thread.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "library/documents/NormalizedRect.h"

namespace velquin::QuarterTurns {

int normalised(int degrees);

QSize uprightSize(QSize stored, int degrees);

NormalizedRect turnedBox(const NormalizedRect& box, int degrees);

QRect storedRect(const QRect& upright, QSize stored, int degrees);

QImage uprightPart(const QImage& stored, const QRect& upright, int degrees);

}  // namespace velquin::QuarterTurns
