// SPDX-License-Identifier: GPL-3.0-or-later
// The symbols the shell draws, as filled outlines: no icon theme is needed.
//
// glyphPath(g, s) is the glyph drawn in the square (0, 0, s, s), ready to be filled
// with one colour (strokes are already turned into outlines). paintGlyph fills it,
// centred in `box` at the box's smaller side, optionally turned about its centre.
// The warning triangle has its own colours (a yellow triangle with a dark mark)
// and is painted by paintWarningTriangle. Rounded corners are plain circular arcs.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace velquin {

enum class Glyph {
  checkboxAll,     // a filled rounded square with a check mark cut out
  checkboxSome,    // a filled rounded square with a minus cut out
  checkboxNone,    // the outline of a rounded square
  chevronDown,
  chevronLeft,
  chevronRight,
  arrowRight,
  shieldCheck,     // a shield outline holding a check mark
  photo,           // a frame with a mountain and a sun
  docRichText,     // a page with lines and a picture
  docPlainText,    // a page with even lines
  docText,         // a page with paragraph lines
  tableCells,      // a grid of cells
  stackedSquares,  // two overlapping rounded squares
  circle,                     // the outline of a circle: a step still to do
  checkmarkCircleFill,        // a filled circle with a check mark cut out
  exclamationmarkCircleFill,  // a filled circle with an exclamation mark cut out
  checkmark,
  xmark,
  minus,
  warningFilled,   // a filled triangle with an exclamation mark cut out
  plusOnSquares,   // two overlapping rounded squares, a plus on the front one
  arrowIntoDoc,    // a page with an arrow pointing down into it
  xmarkCircle,     // a filled circle with an x cut out
  photoOnRect,     // a photo frame over a second frame behind it
  cameraViewfinder,  // four corner brackets around a camera
};

QPainterPath glyphPath(Glyph glyph, qreal size);

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color,
                qreal rotationDegrees = 0);

// A yellow rounded triangle with a dark exclamation mark, centred in `box`.
void paintWarningTriangle(QPainter& painter, const QRectF& box);

}  // namespace velquin
