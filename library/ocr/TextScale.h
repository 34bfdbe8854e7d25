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
//
// tallHeight() is the height of the taller letters among `heights`: their 90th
// percentile (capitals and ascenders, whatever the punctuation); 0 without
// heights.
//
// resolutionFor() is the resolution (pixels per inch) at which the engine reads
// letters of those heights, enlarged by `scale`: `declared` (the picture's own,
// grown by the enlargement), raised where needed to kResolutionPerLetterPixel
// pixels per inch for every pixel of their tallHeight(), within
// kLowestResolution...kHighestResolution. The engine takes a stroke for a ruled
// line, and drops it, when it is a quarter of the resolution long and a twentieth
// wide: at a resolution the picture merely declares (screenshots declare 72 to
// 100 dpi, or nothing) the thin capital I of a line's first word ("IMEI",
// "IBAN") is such a stroke once the letters stand 25 pixels high; at the raised
// resolution no letter is long enough to be one, with half a letter to spare.
// A resolution the picture declares above that is kept: the page layout of
// photos and scans is tuned to it. Without heights, `declared`.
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
inline constexpr double kResolutionPerLetterPixel = 6.0;
inline constexpr int kLowestResolution = 70;
inline constexpr int kHighestResolution = 2400;

std::vector<int> componentHeights(const QImage& grey);

std::vector<QRect> componentBoxes(const QImage& grey);

double scaleFor(std::vector<int> heights, std::int64_t pixelCount);

int tallHeight(std::vector<int> heights);

int resolutionFor(std::vector<int> heights, double scale, int declared);

}  // namespace velquin::TextScale
