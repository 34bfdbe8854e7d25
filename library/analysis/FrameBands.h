// SPDX-License-Identifier: GPL-3.0-or-later
// How a frame too large to read at once is read: in full-width horizontal bands
// that overlap, whose readings are merged back into the frame's lines.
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
// band, away from its edges.
//
// textHeight(grey) is the height of the taller letters of a grey sample of the
// frame (dark text on light, as EngineImage prepares it): the 90th percentile of
// its character heights (TextScale::componentHeights), or kDefaultTextHeight when
// it has none.
//
// layoutOf(frame, pixelBudget) is layout() for a decoded frame, its text height
// measured on a band-high strip across the middle of the frame (prepared by
// EngineImage::prepare), so the measurement costs no more than one band.
//
// view(frame, band) is the band's rows of `frame` as an image that shares the
// frame's pixels (no copy; `frame` must outlive it and stay unchanged), with the
// frame's resolution.
//
// merged(bands, frameHeight, pieces) takes the lines read on each band (boxes in
// fractions of the band, as the recogniser gives them) and returns the frame's
// lines, boxes in fractions of the frame: a line that reaches within
// kEdgeMargin rows of a band edge that lies inside the frame may be cut there and
// is left out (the neighbouring band holds it whole); of two lines from
// different bands whose boxes overlap by at least half of the smaller box, only
// the one farther from its band's inner edges is kept, so each line of an
// overlap is read once. The kept lines stay in band order, each band's in the
// recogniser's order.
#pragma once

#include <QImage>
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

Layout layoutOf(const QImage& frame, std::int64_t pixelBudget = kPixelBudget);

QImage view(const QImage& frame, const Band& band);

std::vector<OCRPiece> merged(const std::vector<Band>& bands, int frameHeight,
                             std::vector<std::vector<OCRPiece>> pieces);

}  // namespace velquin::FrameBands
