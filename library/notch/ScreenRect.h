// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes and rectangles in screen points, y growing upwards.
//
// A rectangle's origin (x, y) is its bottom-left corner, so its top edge is maxY().
// Equality compares the fields exactly.
#pragma once

namespace velquin {

struct ScreenSize {
  double width = 0;
  double height = 0;

  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double midX() const { return x + width / 2; }
  double maxX() const { return x + width; }
  double minY() const { return y; }
  double midY() const { return y + height / 2; }
  double maxY() const { return y + height; }
  ScreenSize size() const { return {width, height}; }

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace velquin
