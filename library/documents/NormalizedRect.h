// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle on a page or image in fractions of the page's width and height.
//
// Origin at the top-left corner, y growing downwards. Values are stored as
// computed, never clamped to 0...1. Equality compares the four fields; the hash
// agrees with equality (-0.0 and +0.0 hash alike). Plain standard types only: no
// Qt header is included here, so models without Qt can use it.
#pragma once

#include <cstddef>
#include <functional>

namespace velquin {

// A rectangle in page units (points or pixels), top-left origin, y downwards.
struct PageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const PageRect&, const PageRect&) = default;
};

struct NormalizedRect {
  double x = 0;       // left edge / page width
  double y = 0;       // top edge, from the top of the page / page height
  double width = 0;   // width / page width
  double height = 0;  // height / page height

  // (x*w, y*h, width*w, height*h) for a page of `pageWidth` x `pageHeight`.
  PageRect scaled(double pageWidth, double pageHeight) const;

  // Whether the two rectangles overlap with a non-empty area. Same rule as
  // QRectF::intersects: negative sizes are normalised first; a rectangle of zero
  // width or height never intersects; rectangles that only share an edge do not.
  bool intersects(const NormalizedRect& other) const;

  // Whether the rectangle covers no area: zero (or not-a-number) width or height.
  // Such a box marks nothing on its page.
  bool isEmpty() const;

  friend bool operator==(const NormalizedRect&, const NormalizedRect&) = default;
};

// Hash of one double consistent with ==: -0.0 hashes as +0.0.
std::size_t hashCoordinate(double value);

}  // namespace velquin

template <>
struct std::hash<velquin::NormalizedRect> {
  std::size_t operator()(const velquin::NormalizedRect& rect) const noexcept;
};
