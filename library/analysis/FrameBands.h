// SPDX-License-Identifier: GPL-3.0-or-later
// How a frame too large to read at once is read: in full-width horizontal bands
// of its upright view (the frame turned clockwise by its text's turn, see
// QuarterTurns) that overlap, whose readings are merged back into the frame's
// lines.
//
// layout(size, textHeight, pixelBudget): nothing for a frame of at most
// `pixelBudget` pixels (it is read whole). A larger frame gets bands of about
// 1 / kBandsPerBudget of the budget each (at least kMinimumBands of them, so that
// every band worker holds a small picture), top to bottom, of
// equal height except the last, covering every row, each band overlapping the next
// by `overlap` rows: four times `textHeight` (two lines of text, each taken as
// twice the height of its letters), never under kMinimumOverlap; every band but
// the last is at least twice as high as the overlap. So a line of text no taller
// than half the overlap that a band edge cuts lies whole in the neighbouring
// band, away from its edges; a taller one is read again whole (rereadRegions).
//
// textHeight(grey) is the height of the taller letters of a grey sample of the
// frame (dark text on light, as EngineImage prepares it): the 90th percentile of
// its character heights (TextScale::componentHeights), or kDefaultTextHeight when
// it has none.
//
// layoutOf(frame, pixelBudget, uprightDegrees) is layout() for the upright view
// of a decoded frame, its text height measured on a band-high strip across the
// middle of that view (prepared by EngineImage::prepare), so the measurement costs
// no more than one band.
//
// picture(frame, band, uprightDegrees) is the band's rows of the upright view of
// `frame`, with the frame's resolution: for an upright frame an image that shares
// the frame's pixels (no copy; `frame` must outlive it and stay unchanged),
// otherwise a copy of the band's part of the frame, turned.
//
// merged(bands, frameHeight, pieces) takes the lines read on each band (boxes in
// fractions of the band, as the recogniser gives them) and returns the frame's
// lines, boxes in fractions of the frame (the upright view): a line that reaches
// within kEdgeMargin rows of a band edge that lies inside the frame may be cut
// there and is left out (the neighbouring band holds it whole, unless it is
// taller than the overlap: such cut lines, when no kept line covers half of
// their box, come back in `cut`); of two lines from different bands whose boxes overlap by at
// least half of the smaller box, only the one farther from its band's inner edges
// is kept, so each line of an overlap is read once. The kept lines stay in band
// order, each band's in the recogniser's order.
//
// sharedStrip(bands, index, overlap) is the rows around the rows band `index`
// shares with the band before it: those shared rows and twice the overlap above
// and below, within the frame; nothing for the first band.
//
// crossingLetters(strip, stripRows, sharedTop, sharedBottom, size) finds, in the
// picture `strip` of rows `stripRows` of the upright view (of `size`), the
// letters (TextScale::componentBoxes) that reach from above the shared rows
// [sharedTop, sharedBottom) to below them, so that neither band holds them whole
// and the recogniser may not read them at all; vertical rules (eight times as
// high as wide) and ink that fills the whole strip are left out. Their boxes are
// fractions of the frame, to be read again like cut lines.
//
// rereadRegions(cut, size) gives the pixel rectangles of the upright view (of
// `size`) to read again so that every cut line lies whole in one of them: cut
// boxes that overlap, or lie within their height of each other side by side, are
// joined, and each union is grown by its own height on the left and right and by
// half of it (at least kMinimumOverlap / 2 rows) above and below, clipped to the
// frame.
//
// regionLines(region, size, pieces, cut, kept) takes the lines read on one such
// region (boxes in fractions of the region) and gives those that lie on a cut
// line (overlap one of the `cut` boxes), away from the region's edges inside the
// frame, and not already among the `kept` lines (overlap by half of the smaller
// box), boxes in fractions of the frame.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

#include "library/ocr/OcrPiece.h"

namespace velquin::FrameBands {

inline constexpr std::int64_t kPixelBudget = 24'000'000;
inline constexpr int kBandsPerBudget = 6;
inline constexpr int kMinimumBands = 4;
// Band workers hold a band's picture each, far less than a page: one per
// processor, up to this many.
inline constexpr int kMaxBandWorkers = 8;
inline constexpr int kMinimumOverlap = 64;
inline constexpr int kDefaultTextHeight = 32;
inline constexpr int kEdgeMargin = 2;

struct Band {
  int top = 0;
  int height = 0;

  int bottom() const { return top + height; }
  friend bool operator==(const Band&, const Band&) = default;
};

struct Layout {
  std::vector<Band> bands;
  int overlap = 0;
};

Layout layout(QSize size, int textHeight, std::int64_t pixelBudget = kPixelBudget);

int textHeight(const QImage& grey);

Layout layoutOf(const QImage& frame, std::int64_t pixelBudget = kPixelBudget, int uprightDegrees = 0);

QImage picture(const QImage& frame, const Band& band, int uprightDegrees = 0);

struct Merge {
  std::vector<OCRPiece> lines;
  std::vector<NormalizedRect> cut;
};

Merge merged(const std::vector<Band>& bands, int frameHeight, std::vector<std::vector<OCRPiece>> pieces);

Band sharedStrip(const std::vector<Band>& bands, std::size_t index, int overlap);

std::vector<NormalizedRect> crossingLetters(const QImage& strip, const Band& stripRows, int sharedTop,
                                            int sharedBottom, QSize size);

std::vector<QRect> rereadRegions(const std::vector<NormalizedRect>& cut, QSize size);

std::vector<OCRPiece> regionLines(const QRect& region, QSize size, std::vector<OCRPiece> pieces,
                                  const std::vector<NormalizedRect>& cut, const std::vector<OCRPiece>& kept);

}  // namespace velquin::FrameBands
