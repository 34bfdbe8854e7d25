// SPDX-License-Identifier: GPL-3.0-or-later
// The slant of the text lines of a photographed or scanned page, and the page
// turned upright.
//
// angleOf() finds, for a grey image with dark text on light (as EngineImage
// prepares it), the angle in degrees by which its text lines fall to the right
// (negative: they rise), from -kMaximumDegrees to kMaximumDegrees in steps of
// kStepDegrees: the angle along which the dark pixels (below the Otsu threshold,
// at most kSampledPixels of them, evenly sampled) pile up into the sharpest rows.
// When the dark pixels pile up into columns more sharply than into rows (text
// stored sideways), the slant of those columns is measured instead, as the
// angle that stands them upright (turning by -angle, as for rows), so a
// sideways picture is never turned by the noise of its rows.
// 0 when there is nothing dark, and for any angle under kMinimumCorrection, so
// screen captures and well-fed scans are never resampled for nothing. 0 too when
// more than kMostInk of the pixels are dark: no page is inked that densely, so
// the threshold has taken a surface (a shadow, a panel, a photo) for ink, and a
// slant measured on it would be that surface's edge, not the text's. Pictures
// reach it with their light evened (EngineImage::prepare), so a shadowed page
// is measured on its ink alone.
//
// upright() turns a grey image by -degrees about its centre onto a white canvas
// just large enough to hold it (smooth interpolation) and gives the transform
// from original to upright pixel coordinates.
#pragma once

#include <QImage>
#include <QTransform>

namespace velquin::TextSkew {

inline constexpr double kMaximumDegrees = 5.0;
inline constexpr double kStepDegrees = 0.1;
inline constexpr double kMinimumCorrection = 0.3;
inline constexpr int kSampledPixels = 200'000;
inline constexpr double kMostInk = 0.3;

double angleOf(const QImage& grey);

struct Upright {
  QImage image;
  QTransform toUpright;
};

Upright upright(const QImage& grey, double degrees);

}  // namespace velquin::TextSkew
