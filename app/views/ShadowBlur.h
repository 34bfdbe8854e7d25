// SPDX-License-Identifier: GPL-3.0-or-later
// A Gaussian blur of an image's alpha channel, in place.
//
// Separable, with a kernel reaching 3 sigma on each side; pixels beyond the edges
// count as transparent. Meant for small shadow templates, not for frames.
#pragma once

#include <QImage>

namespace velquin {

// `image` is converted to premultiplied ARGB; its colour becomes black with the
// blurred alpha.
void blurAlpha(QImage& image, double sigma);

}  // namespace velquin
