// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrPiece.h"

#include <algorithm>

namespace velquin {

std::optional<NormalizedRect> OCRPiece::boxFor(Utf16Range range) const {
  std::optional<NormalizedRect> united;
  for (const OcrSymbol& symbol : symbols) {
    // The overlap of the range and the symbol's span is [begin, end); both are half-open, so spans
    // that only touch give begin == end.
    const std::int64_t begin = std::max(range.lowerBound, symbol.span.lowerBound);
    const std::int64_t end = std::min(range.upperBound, symbol.span.upperBound);
    if (begin >= end) continue;
    // A range that cuts a symbol gives nothing even when other symbols lie wholly inside it: with
    // a span of [3, 5), the range [4, 7) overlaps only [4, 5).
    if (begin != symbol.span.lowerBound || end != symbol.span.upperBound) return std::nullopt;
    if (symbol.box.isEmpty()) continue;
    if (!united) {
      united = symbol.box;
      continue;
    }
    // The union is built from edges: boxes at x 0.1, width 0.2 and x 0.4, width 0.1 give left 0.1,
    // right 0.5, width 0.4.
    const double left = std::min(united->x, symbol.box.x);
    const double top = std::min(united->y, symbol.box.y);
    const double right = std::max(united->x + united->width, symbol.box.x + symbol.box.width);
    const double bottom = std::max(united->y + united->height, symbol.box.y + symbol.box.height);
    united = NormalizedRect{left, top, right - left, bottom - top};
  }
  return united;
}

}  // namespace velquin
