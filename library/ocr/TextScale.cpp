// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/TextScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/ocr/EngineImage.h"

namespace velquin::TextScale {

// Heights follow the order and size filter of componentBoxes().
std::vector<int> componentHeights(const QImage& grey) {
  std::vector<int> heights;
  for (const QRect& box : componentBoxes(grey)) heights.push_back(box.height());
  return heights;
}

std::vector<QRect> componentBoxes(const QImage& grey) {
  std::vector<QRect> boxes;
  // Images in another format, and those with more pixels than an int32 holds, give no boxes, since
  // pixels are indexed by int32 offsets.
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8 ||
      static_cast<std::int64_t>(grey.width()) * grey.height() > std::numeric_limits<std::int32_t>::max()) {
    return boxes;
  }
  const int width = grey.width();
  const int height = grey.height();
  // Pixels at or below the Otsu threshold of the image's histogram count as dark.
  const int threshold = EngineImage::otsuThreshold(EngineImage::histogram(grey));
  std::vector<std::uint8_t> dark(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < width; ++x) dark[static_cast<std::size_t>(y) * width + x] = row[x] <= threshold;
  }
  std::vector<std::int32_t> stack;
  for (std::int32_t start = 0; start < static_cast<std::int32_t>(dark.size()); ++start) {
    // Clearing a pixel marks it visited, so each dark pixel is pushed once and each component is
    // traced once, from its first pixel in row order.
    if (!dark[static_cast<std::size_t>(start)]) continue;
    dark[static_cast<std::size_t>(start)] = 0;
    stack.push_back(start);
    int left = width, right = -1, top = height, bottom = -1;
    while (!stack.empty()) {
      const std::int32_t at = stack.back();
      stack.pop_back();
      const int x = static_cast<int>(at % width);
      const int y = static_cast<int>(at / width);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          if (nx < 0 || nx >= width) continue;
          const std::int32_t next = ny * width + nx;
          if (!dark[static_cast<std::size_t>(next)]) continue;
          dark[static_cast<std::size_t>(next)] = 0;
          stack.push_back(next);
        }
      }
    }
    const int componentHeight = bottom - top + 1;
    const int componentWidth = right - left + 1;
    // Components lower than kMinimumComponentHeight or more than four times as wide as high are
    // dropped; for example, a height of 10 allows a width of up to 40.
    if (componentHeight >= kMinimumComponentHeight && componentWidth <= 4 * componentHeight) {
      boxes.emplace_back(left, top, componentWidth, componentHeight);
    }
  }
  return boxes;
}

double scaleFor(std::vector<int> heights, std::int64_t pixelCount) {
  if (heights.empty() || pixelCount <= 0) return 1.0;
  // With an even count, this is the upper middle height.
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  const double wanted = std::clamp(kTargetTextHeight / *middle, 1.0, kMaximumScale);
  // Area grows with the square of the scale, so the square root caps the scaled pixel count at
  // kMaximumScaledPixels. The result is never below 1, even when the picture already exceeds that
  // budget.
  const double affordable = std::sqrt(static_cast<double>(kMaximumScaledPixels) / static_cast<double>(pixelCount));
  return std::max(1.0, std::min(wanted, affordable));
}

int tallHeight(std::vector<int> heights) {
  if (heights.empty()) return 0;
  // The index size * 9 / 10 picks the 90th percentile: with 10 heights index 9 (the tallest), with
  // 20 heights index 18.
  const auto tall = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() * 9 / 10);
  std::nth_element(heights.begin(), tall, heights.end());
  return *tall;
}

int resolutionFor(std::vector<int> heights, double scale, int declared) {
  if (heights.empty()) return declared;
  // The resolution is never below `declared`, then is clamped to
  // kLowestResolution...kHighestResolution and rounded.
  const double resolution = std::max<double>(declared, kResolutionPerLetterPixel * tallHeight(std::move(heights)) * scale);
  return static_cast<int>(std::lround(std::clamp<double>(resolution, kLowestResolution, kHighestResolution)));
}

}  // namespace velquin::TextScale
