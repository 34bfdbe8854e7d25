// SPDX-License-Identifier: GPL-3.0-or-later
// One recognised line of text with the geometry of its characters.
//
// `text` is built from the recogniser's symbols with one space between words;
// every symbol has its UTF-16 span [begin, end) in `text` and its box. All boxes
// are fractions of the image, top-left origin. boxFor() gives the union of the
// boxes of the symbols that a UTF-16 range of `text` overlaps, and nothing when the
// range touches no symbol (only spaces) or cuts through a symbol's span. An empty
// symbol box (zero width or height) adds nothing to the union: joining the empty
// boxes of several letters would make a box that lies on none of their ink.
// `readAgainstShape` holds the UTF-16 offsets in `text` of the characters the
// engine read as O or 0 whose ink has the other's shape (RoundShapes), in order.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "library/detection/Detection.h"
#include "library/documents/NormalizedRect.h"

namespace velquin {

struct OcrSymbol {
  Utf16Range span;
  NormalizedRect box;

  friend bool operator==(const OcrSymbol&, const OcrSymbol&) = default;
};

struct OCRPiece {
  QString text;
  NormalizedRect box;
  std::vector<OcrSymbol> symbols;
  std::vector<std::int64_t> readAgainstShape;

  std::optional<NormalizedRect> boxFor(Utf16Range range) const;

  friend bool operator==(const OCRPiece&, const OCRPiece&) = default;
};

}  // namespace velquin
