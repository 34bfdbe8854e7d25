// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/FrameBands.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "library/ocr/EngineImage.h"
#include "library/ocr/TextScale.h"

namespace velquin::FrameBands {

namespace {

// A band's line with its box in frame rows, and how far it keeps from the band's
// inner edges.
struct Candidate {
  std::size_t band;
  OCRPiece piece;
  double top;
  double bottom;
  double centrality;
};

NormalizedRect inFrame(const NormalizedRect& box, const Band& band, double frameHeight) {
  return {box.x, (band.top + box.y * band.height) / frameHeight, box.width, box.height * band.height / frameHeight};
}

OCRPiece pieceInFrame(OCRPiece piece, const Band& band, double frameHeight) {
  piece.box = inFrame(piece.box, band, frameHeight);
  for (OcrSymbol& symbol : piece.symbols) symbol.box = inFrame(symbol.box, band, frameHeight);
  return piece;
}

double overlapArea(const NormalizedRect& a, const NormalizedRect& b) {
  const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

bool isDuplicate(const Candidate& a, const Candidate& b) {
  if (a.band == b.band) return false;
  const double smaller = std::min(a.piece.box.width * a.piece.box.height, b.piece.box.width * b.piece.box.height);
  return smaller > 0 && overlapArea(a.piece.box, b.piece.box) >= 0.5 * smaller;
}

}  // namespace

Layout layout(QSize size, int textHeight, std::int64_t pixelBudget) {
  Layout result;
  const int width = size.width();
  const int height = size.height();
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height <= pixelBudget) return result;
  result.overlap = std::max(kMinimumOverlap, 4 * std::max(0, textHeight));
  const int rowsPerBand = static_cast<int>(std::clamp<std::int64_t>(pixelBudget / kBandsPerBudget / width, 1, height));
  const int longestStep = std::max(rowsPerBand, 4 * result.overlap) - result.overlap;
  const int rowsToStep = std::max(1, height - result.overlap);
  const int shortestSteps = (rowsToStep + longestStep - 1) / longestStep;
  const int count = std::max(shortestSteps, std::min(kMinimumBands, rowsToStep / (3 * result.overlap)));
  const int step = (rowsToStep + count - 1) / count;
  for (int index = 0; index < count; ++index) {
    const int top = index * step;
    result.bands.push_back(Band{top, std::min(step + result.overlap, height - top)});
  }
  return result;
}

int textHeight(const QImage& grey) {
  std::vector<int> heights = TextScale::componentHeights(grey);
  if (heights.empty()) return kDefaultTextHeight;
  const auto tall = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() * 9 / 10);
  std::nth_element(heights.begin(), tall, heights.end());
  return *tall;
}

Layout layoutOf(const QImage& frame, std::int64_t pixelBudget) {
  const Layout firstGuess = layout(frame.size(), 0, pixelBudget);
  if (firstGuess.bands.empty()) return firstGuess;
  const int rows = firstGuess.bands.front().height;
  const Band middle{(frame.height() - rows) / 2, rows};
  return layout(frame.size(), textHeight(EngineImage::prepare(view(frame, middle))), pixelBudget);
}

QImage view(const QImage& frame, const Band& band) {
  QImage rows(frame.constScanLine(band.top), frame.width(), band.height, frame.bytesPerLine(), frame.format());
  rows.setDotsPerMeterX(frame.dotsPerMeterX());
  rows.setDotsPerMeterY(frame.dotsPerMeterY());
  return rows;
}

std::vector<OCRPiece> merged(const std::vector<Band>& bands, int frameHeight,
                             std::vector<std::vector<OCRPiece>> pieces) {
  const double rows = frameHeight;
  std::vector<Candidate> kept;
  for (std::size_t index = 0; index < bands.size() && index < pieces.size(); ++index) {
    const Band& band = bands[index];
    const bool cutAbove = index > 0;
    const bool cutBelow = index + 1 < bands.size();
    for (OCRPiece& piece : pieces[index]) {
      OCRPiece placed = pieceInFrame(std::move(piece), band, rows);
      const double top = placed.box.y * rows;
      const double bottom = (placed.box.y + placed.box.height) * rows;
      if (cutAbove && top <= band.top + kEdgeMargin) continue;
      if (cutBelow && bottom >= band.bottom() - kEdgeMargin) continue;
      const double fromTop = cutAbove ? top - band.top : rows;
      const double fromBottom = cutBelow ? band.bottom() - bottom : rows;
      kept.push_back(Candidate{index, std::move(placed), top, bottom, std::min(fromTop, fromBottom)});
    }
  }
  // Only lines in the rows two bands share can be read twice; the most central
  // reading of each is taken first.
  const auto inOverlap = [&](const Candidate& candidate) {
    const bool sharedAbove = candidate.band > 0 && candidate.top < bands[candidate.band - 1].bottom();
    const bool sharedBelow = candidate.band + 1 < bands.size() && candidate.bottom > bands[candidate.band + 1].top;
    return sharedAbove || sharedBelow;
  };
  std::vector<std::size_t> shared;
  for (std::size_t index = 0; index < kept.size(); ++index) {
    if (inOverlap(kept[index])) shared.push_back(index);
  }
  std::stable_sort(shared.begin(), shared.end(),
                   [&](std::size_t a, std::size_t b) { return kept[a].centrality > kept[b].centrality; });
  std::vector<bool> dropped(kept.size(), false);
  std::vector<std::size_t> taken;
  for (std::size_t index : shared) {
    const bool duplicate = std::any_of(taken.begin(), taken.end(),
                                       [&](std::size_t other) { return isDuplicate(kept[index], kept[other]); });
    if (duplicate) {
      dropped[index] = true;
    } else {
      taken.push_back(index);
    }
  }
  std::vector<OCRPiece> lines;
  for (std::size_t index = 0; index < kept.size(); ++index) {
    if (!dropped[index]) lines.push_back(std::move(kept[index].piece));
  }
  return lines;
}

}  // namespace velquin::FrameBands
