// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/FrameBands.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "library/ocr/EngineImage.h"
#include "library/ocr/QuarterTurns.h"
#include "library/ocr/TextScale.h"

namespace velquin::FrameBands {

namespace {

// A band's line with its box in frame rows, and how far it keeps from the band's
// inner edges.
struct Candidate {
  // Index in `bands` of the band whose reading gave this line; lines of one band are never taken
  // as duplicates of each other.
  std::size_t band;
  OCRPiece piece;
  // Top and bottom of the line's box in frame rows, used to tell whether it lies in rows shared
  // with a neighbouring band.
  double top;
  double bottom;
  // Rows from the line to the nearer inner edge of its band; a side with no neighbouring band
  // counts as the frame's full height, so only real band edges lower it.
  double centrality;
};

// `box`, given in fractions of `part`, in fractions of the frame that holds it.
NormalizedRect inFrame(const NormalizedRect& box, const NormalizedRect& part) {
  // Scales the box by the part's size and shifts it by the part's origin, e.g. box y 0.2 in a part
  // at y 0.5 of height 0.25 lands at 0.5 + 0.2 × 0.25 = 0.55.
  return {part.x + box.x * part.width, part.y + box.y * part.height, box.width * part.width,
          box.height * part.height};
}

OCRPiece pieceInFrame(OCRPiece piece, const NormalizedRect& part) {
  piece.box = inFrame(piece.box, part);
  // Symbol boxes are given in the same fractions as the line's box, so each is moved into frame
  // fractions too.
  for (OcrSymbol& symbol : piece.symbols) symbol.box = inFrame(symbol.box, part);
  return piece;
}

double overlapArea(const NormalizedRect& a, const NormalizedRect& b) {
  const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Boxes that only touch or lie apart give zero.
  return width > 0 && height > 0 ? width * height : 0;
}

// Whether two boxes overlap by at least half of the smaller one.
bool overlapByHalf(const NormalizedRect& a, const NormalizedRect& b) {
  const double smaller = std::min(a.width * a.height, b.width * b.height);
  // A box of zero area never counts as overlapping, so it is never treated as a duplicate.
  return smaller > 0 && overlapArea(a, b) >= 0.5 * smaller;
}

bool isDuplicate(const Candidate& a, const Candidate& b) {
  return a.band != b.band && overlapByHalf(a.piece.box, b.piece.box);
}

QRect pixelRect(const NormalizedRect& box, QSize size) {
  const int left = static_cast<int>(std::floor(box.x * size.width()));
  const int top = static_cast<int>(std::floor(box.y * size.height()));
  // Floor on the left and top and ceil on the right and bottom, so every partly covered pixel is
  // included.
  const int right = static_cast<int>(std::ceil((box.x + box.width) * size.width()));
  const int bottom = static_cast<int>(std::ceil((box.y + box.height) * size.height()));
  // QRect's corner form is inclusive, hence the one-pixel step back from the exclusive right and
  // bottom.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

Layout layout(QSize size, int textHeight, std::int64_t pixelBudget) {
  Layout result;
  const int width = size.width();
  const int height = size.height();
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height <= pixelBudget) return result;
  // Four text heights (a negative height counts as zero), at least kMinimumOverlap; e.g. text 32
  // rows high gives max(64, 128) = 128.
  result.overlap = std::max(kMinimumOverlap, 4 * std::max(0, textHeight));
  // Rows a band may have for its share of the budget, kept between one row and the frame's height.
  const int rowsPerBand = static_cast<int>(std::clamp<std::int64_t>(pixelBudget / kBandsPerBudget / width, 1, height));
  // Taking at least four overlaps before subtracting one keeps every step at least three overlaps,
  // so each band but the last is well over twice the overlap.
  const int longestStep = std::max(rowsPerBand, 4 * result.overlap) - result.overlap;
  // The band tops only need to advance over the rows above the last overlap; the last band then
  // reaches the bottom row.
  const int rowsToStep = std::max(1, height - result.overlap);
  const int shortestSteps = (rowsToStep + longestStep - 1) / longestStep;
  // Raises the count towards kMinimumBands only while each step stays at least three overlaps.
  // Example 8000 × 6000 with overlap 128: 500 rows per band, longest step 384, 5872 rows to step,
  // so max(16, min(4, 15)) = 16 bands.
  const int count = std::max(shortestSteps, std::min(kMinimumBands, rowsToStep / (3 * result.overlap)));
  // Rounded up so `count` steps cover every row: 5872 / 16 gives 367, tops 0, 367, … 5505, each
  // band 495 rows, the last ending exactly at row 6000.
  const int step = (rowsToStep + count - 1) / count;
  for (int index = 0; index < count; ++index) {
    const int top = index * step;
    // The last band is clipped to the frame, so it may be shorter than the others.
    result.bands.push_back(Band{top, std::min(step + result.overlap, height - top)});
  }
  return result;
}

int textHeight(const QImage& grey) {
  const int tall = TextScale::tallHeight(TextScale::componentHeights(grey));
  // A sample with no measurable letters gets the default height instead of a zero that would leave
  // the overlap at its minimum.
  return tall > 0 ? tall : kDefaultTextHeight;
}

Layout layoutOf(const QImage& frame, std::int64_t pixelBudget, int uprightDegrees) {
  const QSize upright = QuarterTurns::uprightSize(frame.size(), uprightDegrees);
  // A first layout with text height zero (overlap kMinimumOverlap) only supplies a band height for
  // the sample; the final bands come from the second layout() call.
  const Layout firstGuess = layout(upright, 0, pixelBudget);
  if (firstGuess.bands.empty()) return firstGuess;
  const int rows = firstGuess.bands.front().height;
  // The sample strip is centred vertically in the upright view, where text is likelier than at the
  // margins.
  const Band middle{(upright.height() - rows) / 2, rows};
  return layout(upright, textHeight(EngineImage::prepare(picture(frame, middle, uprightDegrees))), pixelBudget);
}

QImage picture(const QImage& frame, const Band& band, int uprightDegrees) {
  const QSize upright = QuarterTurns::uprightSize(frame.size(), uprightDegrees);
  // Band rows are counted in the upright view, and the band spans its full width.
  return QuarterTurns::uprightPart(frame, QRect(0, band.top, upright.width(), band.height), uprightDegrees);
}

Merge merged(const std::vector<Band>& bands, int frameHeight, std::vector<std::vector<OCRPiece>> pieces) {
  const double rows = frameHeight;
  std::vector<Candidate> kept;
  std::vector<NormalizedRect> cut;
  // Bands without a reading, or readings without a band, are ignored.
  for (std::size_t index = 0; index < bands.size() && index < pieces.size(); ++index) {
    const Band& band = bands[index];
    // The frame's own top and bottom are not cut edges, so lines touching them are kept.
    const bool cutAbove = index > 0;
    const bool cutBelow = index + 1 < bands.size();
    for (OCRPiece& piece : pieces[index]) {
      // Band readings cover the full width, so only the vertical position and height change.
      OCRPiece placed = pieceInFrame(std::move(piece), NormalizedRect{0, band.top / rows, 1, band.height / rows});
      const double top = placed.box.y * rows;
      const double bottom = (placed.box.y + placed.box.height) * rows;
      // A line this close to an inner band edge may be cut; its box is set aside to be checked
      // against the kept lines later.
      if ((cutAbove && top <= band.top + kEdgeMargin) || (cutBelow && bottom >= band.bottom() - kEdgeMargin)) {
        cut.push_back(placed.box);
        continue;
      }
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
  // Stable, so equally central readings keep band order and the earlier band wins.
  std::stable_sort(shared.begin(), shared.end(),
                   [&](std::size_t a, std::size_t b) { return kept[a].centrality > kept[b].centrality; });
  std::vector<bool> dropped(kept.size(), false);
  std::vector<std::size_t> taken;
  // Greedy pass: each shared line is compared only with lines already taken, so a dropped reading
  // never removes another.
  for (std::size_t index : shared) {
    const bool duplicate = std::any_of(taken.begin(), taken.end(),
                                       [&](std::size_t other) { return isDuplicate(kept[index], kept[other]); });
    if (duplicate) {
      dropped[index] = true;
    } else {
      taken.push_back(index);
    }
  }
  Merge merge;
  // Output follows `kept`, which is band order, not the centrality order used for choosing.
  for (std::size_t index = 0; index < kept.size(); ++index) {
    if (!dropped[index]) merge.lines.push_back(std::move(kept[index].piece));
  }
  // A cut line is held whole elsewhere when a kept line covers half of what was
  // read of it; a kept line that merely lies inside a tall cut box does not.
  for (const NormalizedRect& box : cut) {
    const double area = box.width * box.height;
    const bool covered = std::any_of(merge.lines.begin(), merge.lines.end(), [&](const OCRPiece& line) {
      // A cut box of zero area is never covered and so always comes back in `cut`.
      return area > 0 && overlapArea(box, line.box) >= 0.5 * area;
    });
    if (!covered) merge.cut.push_back(box);
  }
  return merge;
}

Band sharedStrip(const std::vector<Band>& bands, std::size_t index, int overlap) {
  // The first band, or an index past the end, shares no rows and gives an empty band.
  if (index == 0 || index >= bands.size()) return {};
  const int sharedTop = bands[index].top;
  // The shared rows run from this band's top to the previous band's bottom.
  const int sharedBottom = bands[index - 1].bottom();
  const int top = std::max(0, sharedTop - 2 * overlap);
  // Clipped to the last band's bottom, which is the frame's last row.
  const int bottom = std::min(bands.back().bottom(), sharedBottom + 2 * overlap);
  return {top, bottom - top};
}

std::vector<NormalizedRect> crossingLetters(const QImage& strip, const Band& stripRows, int sharedTop,
                                            int sharedBottom, QSize size) {
  std::vector<NormalizedRect> letters;
  // A letter counts as crossing only if it starts at or above `from` and ends at or below `to`,
  // i.e. spans the shared rows minus the edge margins.
  const int from = sharedTop + kEdgeMargin;
  const int to = sharedBottom - kEdgeMargin;
  for (const QRect& box : TextScale::componentBoxes(EngineImage::prepare(strip))) {
    const int top = stripRows.top + box.top();
    const int bottom = stripRows.top + box.top() + box.height();
    // A component as high as the whole strip, starting at its top, is likely a border or picture
    // rather than a letter.
    const bool wholeStrip = box.top() == 0 && box.height() == stripRows.height;
    const bool rule = box.width() * 8 < box.height();
    if (top > from || bottom < to || wholeStrip || rule) continue;
    // Horizontal positions are divided by the frame's width directly, which holds because a strip
    // spans the full upright width.
    letters.push_back({static_cast<double>(box.left()) / size.width(), static_cast<double>(top) / size.height(),
                       static_cast<double>(box.width()) / size.width(),
                       static_cast<double>(box.height()) / size.height()});
  }
  return letters;
}

std::vector<QRect> rereadRegions(const std::vector<NormalizedRect>& cut, QSize size) {
  std::vector<QRect> unions;
  for (const NormalizedRect& box : cut) {
    QRect joined = pixelRect(box, size);
    // A union that grows may reach boxes it did not touch before; letters of one
    // line lie within their height of each other.
    for (bool grew = true; grew;) {
      grew = false;
      for (auto other = unions.begin(); other != unions.end(); ++other) {
        // Boxes join when within the taller one's height side by side, or within one row above or
        // below.
        const int reach = std::max(joined.height(), other->height());
        if (joined.adjusted(-reach, -1, reach, 1).intersects(*other)) {
          joined = joined.united(*other);
          // Erasing invalidates the iterator, so the scan restarts with the grown union until
          // nothing more joins.
          unions.erase(other);
          grew = true;
          break;
        }
      }
    }
    unions.push_back(joined);
  }
  std::vector<QRect> regions;
  const QRect frame(QPoint(0, 0), size);
  for (const QRect& joined : unions) {
    const int across = joined.height();
    // Half the union's height above and below, never under kMinimumOverlap / 2 = 32 rows.
    const int above = std::max(kMinimumOverlap / 2, joined.height() / 2);
    const QRect region = joined.adjusted(-across, -above, across, above).intersected(frame);
    // A union clipped to nothing is dropped.
    if (!region.isEmpty()) regions.push_back(region);
  }
  return regions;
}

std::vector<OCRPiece> regionLines(const QRect& region, QSize size, std::vector<OCRPiece> pieces,
                                  const std::vector<NormalizedRect>& cut, const std::vector<OCRPiece>& kept) {
  const double width = size.width();
  const double height = size.height();
  const NormalizedRect part{region.x() / width, region.y() / height, region.width() / width, region.height() / height};
  // Only region edges inside the frame can cut a line; edges on the frame's own border cannot.
  const bool cutAbove = region.top() > 0;
  const bool cutBelow = region.y() + region.height() < size.height();
  std::vector<OCRPiece> lines;
  for (OCRPiece& piece : pieces) {
    OCRPiece placed = pieceInFrame(std::move(piece), part);
    const double top = placed.box.y * height;
    const double bottom = (placed.box.y + placed.box.height) * height;
    if (cutAbove && top <= region.y() + kEdgeMargin) continue;
    if (cutBelow && bottom >= region.y() + region.height() - kEdgeMargin) continue;
    const bool onCut = std::any_of(cut.begin(), cut.end(),
                                   [&](const NormalizedRect& box) { return overlapArea(box, placed.box) > 0; });
    const bool known = std::any_of(kept.begin(), kept.end(),
                                   [&](const OCRPiece& line) { return overlapByHalf(line.box, placed.box); });
    if (onCut && !known) lines.push_back(std::move(placed));
  }
  return lines;
}

}  // namespace velquin::FrameBands
