// SPDX-License-Identifier: GPL-3.0-or-later
// The light of a grey picture evened out, so that whatever stands on a surface
// reads dark on white, whichever surface it stands on and however it is lit.
//
// backgroundOf() estimates the surface under every part of a Grayscale8
// picture: the picture is cut into square cells of cellFor() pixels; each cell
// takes the median of its pixels, and then the median of the kWindowCells x
// kWindowCells cells around it. Strokes of text cover less than half of such a
// window and drop out; the straight edges of panels, bubbles, cards and the
// page, which a median keeps, and the slow slope of a shadow stay.
//
// cellFor() is sqrt(width x height) / kCellsPerSide pixels, within
// kSmallestCell...kLargestCell: about a third of a line of text on the screens,
// photos and scans people share.
//
// inkyShare() is the share of the cells whose surface lies at or below
// `inkThreshold`: surfaces that a picture-wide threshold there takes for ink.
//
// levelled() gives the picture unchanged when no more than kInkySurfaces of its
// cells have an inky surface by `inkThreshold` (the threshold that splits the
// whole picture's levels into ink and paper): a margin, a frame or a button
// taken for ink leaves the text of the rest standing out as it was drawn, and
// small text is read best as drawn. Bubbles, cards and shadows cover far more.
// Otherwise every pixel is set by its
// distance from its surface: of the surfaces of the four cells nearest to it,
// the one closest to its own level (so a pixel on the far side of a panel's
// edge is judged by its own surface), and becomes 255 - 255 x distance / room,
// where room is how far the surface leaves to go in the pixel's direction
// (to black for a darker pixel, to white for a lighter one), at least
// kLeastRoom. Light text on a dark panel and dark text on a light one both come
// out dark on white, a shadowed part of a page comes out as white as the rest,
// and an edge between two surfaces leaves no line. A null image or one of
// another format is given back as it is.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace velquin::EvenLight {

inline constexpr int kCellsPerSide = 200;
inline constexpr int kSmallestCell = 4;
inline constexpr int kLargestCell = 24;
inline constexpr int kWindowCells = 7;
inline constexpr double kInkySurfaces = 0.1;
inline constexpr int kLeastRoom = 96;

struct Background {
  int cell = 0;
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> levels;  // row by row

  int at(int column, int row) const { return levels[static_cast<std::size_t>(row) * columns + column]; }
};

int cellFor(const QImage& grey);

Background backgroundOf(const QImage& grey);

double inkyShare(const Background& background, int inkThreshold);

QImage levelled(QImage grey, int inkThreshold);

}  // namespace velquin::EvenLight
