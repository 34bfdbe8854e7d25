// SPDX-License-Identifier: GPL-3.0-or-later
// The picture the recognition engine reads best: 8-bit grey, dark text on a light
// background, no alpha.
//
// prepare() composites the frame onto white (so transparent areas read as paper,
// never as black), turns it to grey and inverts it when isDarkTheme() says the
// background is dark, so light-on-dark interfaces reach the engine as dark text
// on light; then, when the Otsu threshold of the result takes some of its
// surfaces for ink (panels, bubbles and cards of other colours, a shadow over a
// photographed page), evens its light (EvenLight::levelled), so text on every
// surface reaches the engine dark on white. A null or empty image gives a null image; an image whose grey copy
// cannot be allocated throws OcrError.
//
// greyOnWhite() is the first two steps alone: the frame composited onto white
// and turned to grey, a few rows at a time, so that beside the frame and its
// grey copy it holds only a block of kGreyBlockRows rows (a grey frame is
// shared as it is). A null or empty image gives a null image; a grey copy that
// cannot be allocated throws OcrError.
//
// histogram() counts the pixels of each grey level of a Grayscale8 image.
//
// isDarkTheme() decides from a grey-level histogram: dark when more than half of
// the pixels lie below mid grey (128). Text covers a small share of any page, so
// the majority is the background. An empty histogram is not dark.
//
// otsuThreshold() is the grey level that best splits a histogram into two
// classes (Otsu's method); levels up to it are the dark class. 128 for a
// histogram with fewer than two distinct levels.
//
// resampled() scales a grey image to `size` with a separable Lanczos (a = 3)
// filter, edges clamped, values rounded into 0...255: strokes keep sharper edges
// than bilinear scaling gives them. Throws OcrError when the result cannot be
// allocated.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>

namespace velquin::EngineImage {

using Histogram = std::array<std::int64_t, 256>;

inline constexpr int kGreyBlockRows = 256;

QImage prepare(const QImage& image);

QImage greyOnWhite(const QImage& image);

Histogram histogram(const QImage& grey);

bool isDarkTheme(const Histogram& histogram);

int otsuThreshold(const Histogram& histogram);

QImage resampled(const QImage& grey, QSize size);

}  // namespace velquin::EngineImage
