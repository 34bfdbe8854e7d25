// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/EvenLight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velquin::EvenLight {

namespace {

// Reorders `values` and returns the element at size / 2, the upper of the two middle values for an
// even count; `values` must not be empty.
std::uint8_t medianOf(std::vector<std::uint8_t>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The median of every cell's pixels, row by row.
std::vector<std::uint8_t> cellMedians(const QImage& grey, int cell, int columns, int rows) {
  // Cells are stored row-major; the last column and row may be partial cells with fewer pixels.
  std::vector<std::uint8_t> medians(static_cast<std::size_t>(columns) * rows);
  std::vector<std::uint8_t> values;
  values.reserve(static_cast<std::size_t>(cell) * cell);
  for (int row = 0; row < rows; ++row) {
    const int top = row * cell;
    const int bottom = std::min(grey.height(), top + cell);
    for (int column = 0; column < columns; ++column) {
      const int left = column * cell;
      const int right = std::min(grey.width(), left + cell);
      values.clear();
      // Each scan line adds its pixels from left up to right, so a cell's values are all of its
      // pixels.
      for (int y = top; y < bottom; ++y) values.insert(values.end(), grey.constScanLine(y) + left, grey.constScanLine(y) + right);
      medians[static_cast<std::size_t>(row) * columns + column] = medianOf(values);
    }
  }
  return medians;
}

// The surface nearest in level to `pixel` among those of the four cells whose
// centres surround it.
int surfaceUnder(const Background& background, int x, int y, int pixel) {
  // Cell centres lie at index * cell + half, so subtracting half picks the cell whose centre is at
  // or before the pixel; e.g. cell 32, x 40: (40 - 16) / 32 = 0, and the right neighbour is 1.
  const int half = background.cell / 2;
  const int left = std::clamp((x - half) / background.cell, 0, background.columns - 1);
  const int top = std::clamp((y - half) / background.cell, 0, background.rows - 1);
  const int right = std::min(left + 1, background.columns - 1);
  const int bottom = std::min(top + 1, background.rows - 1);
  // The nearest level wins, not a distance-weighted blend, so a pixel where two surfaces meet is
  // compared with the surface it most resembles.
  int best = background.at(left, top);
  for (const int candidate : {background.at(right, top), background.at(left, bottom), background.at(right, bottom)}) {
    if (std::abs(candidate - pixel) < std::abs(best - pixel)) best = candidate;
  }
  return best;
}

}  // namespace

int cellFor(const QImage& grey) {
  // The cell side follows the square root of the area, so about kCellsPerSide cells fit along the
  // image's mean side, within kSmallestCell and kLargestCell.
  const double side = std::sqrt(static_cast<double>(grey.width()) * grey.height());
  return std::clamp(static_cast<int>(std::lround(side / kCellsPerSide)), kSmallestCell, kLargestCell);
}

Background backgroundOf(const QImage& grey) {
  Background background;
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return background;
  background.cell = cellFor(grey);
  // Ceiling division, so a partial cell at the right or bottom edge still gets a column or row.
  background.columns = (grey.width() + background.cell - 1) / background.cell;
  background.rows = (grey.height() + background.cell - 1) / background.cell;
  const std::vector<std::uint8_t> medians = cellMedians(grey, background.cell, background.columns, background.rows);
  background.levels.resize(medians.size());
  // Each level is the median of the cell medians in a window up to kWindowCells wide centred on
  // the cell and cut at the borders, so a cell mostly covered by text takes its neighbours'
  // surface level.
  const int reach = kWindowCells / 2;
  std::vector<std::uint8_t> window;
  window.reserve(static_cast<std::size_t>(kWindowCells) * kWindowCells);
  for (int row = 0; row < background.rows; ++row) {
    for (int column = 0; column < background.columns; ++column) {
      window.clear();
      for (int r = std::max(0, row - reach); r <= std::min(background.rows - 1, row + reach); ++r) {
        for (int c = std::max(0, column - reach); c <= std::min(background.columns - 1, column + reach); ++c) {
          window.push_back(medians[static_cast<std::size_t>(r) * background.columns + c]);
        }
      }
      background.levels[static_cast<std::size_t>(row) * background.columns + column] = medianOf(window);
    }
  }
  return background;
}

double inkyShare(const Background& background, int inkThreshold) {
  // With no cells, no share is inky.
  if (background.levels.empty()) return 0;
  const auto inky = std::count_if(background.levels.begin(), background.levels.end(),
                                  [&](std::uint8_t level) { return level <= inkThreshold; });
  return static_cast<double>(inky) / static_cast<double>(background.levels.size());
}

QImage levelled(QImage grey, int inkThreshold) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return grey;
  const Background background = backgroundOf(grey);
  // When no more than kInkySurfaces of the surfaces are inky, the picture is returned as it is.
  if (inkyShare(background, inkThreshold) <= kInkySurfaces) return grey;
  for (int y = 0; y < grey.height(); ++y) {
    uchar* row = grey.scanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      const int pixel = row[x];
      const int surface = surfaceUnder(background, x, y, pixel);
      // room is the span from the surface to black for darker pixels and to white for lighter
      // ones, at least kLeastRoom so the division below never divides by zero and a small span
      // does not turn small differences into full black.
      const int room = std::max(kLeastRoom, pixel < surface ? surface : 255 - surface);
      const int distance = std::min(room, std::abs(pixel - surface));
      // A pixel equal to its surface becomes white. Example: surface 200, pixel 100: room 200,
      // distance 100, result 255 - 25500 / 200 = 255 - 127 = 128. A pixel lighter than its surface
      // darkens by its share of the room to white.
      row[x] = static_cast<uchar>(255 - 255 * distance / room);
    }
  }
  return grey;
}

}  // namespace velquin::EvenLight
