// SPDX-License-Identifier: GPL-3.0-or-later
// Rotation and pixel-size arithmetic of PDF pages.
//
// normalizedRotation() brings any rotation in degrees into 0...359 (-90 → 270,
// 450 → 90). rotationDegrees() turns the PDF library's page orientation into
// degrees. automaticScale() is the rendering scale used without a given one: the
// long side becomes 4000 pixels, but never more than 300 pixels per inch.
// renderPixelSize() is (w * scale, h * scale), each rounded to the nearest integer
// with halves away from zero. renderableSize() is that size when a page of
// `rotatedSize` points can be rendered at `scale`: both sides and the scale
// positive finite numbers, the bitmap at least one pixel on each side and within
// kMaxFramePixels; nothing otherwise. Pure functions.
#pragma once

#include <QSize>
#include <QSizeF>
#include <optional>
#include <poppler-qt6.h>

namespace velquin::PageGeometry {

inline constexpr double kAutomaticLongSide = 4000.0;
inline constexpr double kMaximumPixelsPerPoint = 300.0 / 72.0;

int normalizedRotation(int degrees);

int rotationDegrees(Poppler::Page::Orientation orientation);

double automaticScale(QSizeF rotatedSize);

QSize renderPixelSize(QSizeF rotatedSize, double scale);

std::optional<QSize> renderableSize(QSizeF rotatedSize, double scale);

}  // namespace velquin::PageGeometry
