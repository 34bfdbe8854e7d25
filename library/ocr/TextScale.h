// SPDX-License-Identifier: GPL-3.0-or-later
// How much to enlarge an image so that its text reaches the size the recognition
// engine reads best.
//
// componentHeights() binarises a grey image (dark text on light, as EngineImage
// prepares it) at its Otsu threshold and gives the height of every 8-connected
// dark component that could be a character: at least kMinimumComponentHeight
// pixels high and at most four times as wide as high (rules, underlines and
// frames are left out). An image of more than 2^31 - 1 pixels gives none.
// componentBoxes() gives the bounding boxes of the same components, in pixels.
//
// scaleFor() takes those heights and the image's pixel count: the median height
// h (the body text, whatever headings there are) gives kTargetTextHeight / h,
// never below 1 (small text is enlarged, large text kept as it is), never above
// kMaximumScale, and never so large that the enlarged image passes
// kMaximumScaledPixels (unless the image already does, then 1). Without heights
// the scale is 1.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace velquin::TextScale {

inline constexpr int kMinimumComponentHeight = 4;
inline constexpr double kTargetTextHeight = 20.0;
inline constexpr double kMaximumScale = 3.0;
inline constexpr std::int64_t kMaximumScaledPixels = 24'000'000;

std::vector<int> componentHeights(const QImage& grey);

std::vector<QRect> componentBoxes(const QImage& grey);

double scaleFor(std::vector<int> heights, std::int64_t pixelCount);

}  // namespace velquin::TextScale
