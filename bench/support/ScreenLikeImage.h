// SPDX-License-Identifier: GPL-3.0-or-later
// A 3840 x 2160 picture such as a screenshot of a desktop full of windows, made
// the same way every time, for benchmarks of screenshot handling.
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace velquin::bench {

// A screen-like picture: flat panels with thin rules, and lines of text drawn from
// a small set of glyph-like 7 x 11 bitmaps, as windows full of text look.
inline QImage screenLikeImage() {
  QImage image(3840, 2160, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::uint32_t glyphs[40][11];
  for (auto& glyph : glyphs) {
    for (std::uint32_t& row : glyph) row = next() & 0x7f;
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int panel = (x / 640) + (y / 540) * 6;
      line[x] = (x % 640 == 0 || y % 540 == 0) ? qRgb(180, 180, 186)
                                              : qRgb(230 - panel * 7, 232 - panel * 3, 236);
    }
  }
  for (int top = 20; top + 11 < image.height(); top += 18) {
    int x = 24 + static_cast<int>(next() % 40);
    const int end = 200 + static_cast<int>(next() % 3500);
    while (x + 8 < std::min(end, image.width())) {
      const int glyph = static_cast<int>(next() % 41);
      if (glyph < 40) {
        for (int row = 0; row < 11; ++row) {
          auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + row));
          for (int column = 0; column < 7; ++column) {
            if (glyphs[glyph][row] >> column & 1) line[x + column] = qRgb(30, 32, 40);
          }
        }
      }
      x += 8;
    }
  }
  return image;
}

}  // namespace velquin::bench
