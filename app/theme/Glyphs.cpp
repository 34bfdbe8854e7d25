// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/Glyphs.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <initializer_list>

#include "app/theme/Theme.h"

namespace velquin {

namespace {

// Outline of `path` stroked with round caps and joins, `width` wide.
QPainterPath stroked(const QPainterPath& path, qreal width) {
  // simplified() merges the overlapping pieces of the stroke into one outline with no crossing
  // edges, so it fills as one shape and works cleanly with later union and subtraction.
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path).simplified();
}

// The first point starts the subpath and each later point adds a segment; the path stays open
// unless a caller closes it, and an empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) path.moveTo(point);
    else path.lineTo(point);
    first = false;
  }
  return path;
}

QPainterPath checkMark(qreal s) {
  // All coordinates are fractions of s: at s = 20 the mark runs (5.6, 10.4), then (8.8, 13.6),
  // then (14.6, 6.8).
  return polyline({{0.28 * s, 0.52 * s}, {0.44 * s, 0.68 * s}, {0.73 * s, 0.34 * s}});
}

// A page with a folded top-right corner, as an outline of width w.
QPainterPath page(qreal s, qreal w) {
  // The outline runs from the fold left along the top, down the left side, across the bottom and
  // up the right side to the fold. A diagonal closes it, and the last two points draw the crease
  // of the folded corner.
  QPainterPath outline = polyline({{0.62 * s, 0.08 * s},
                                   {0.24 * s, 0.08 * s},
                                   {0.18 * s, 0.14 * s},
                                   {0.18 * s, 0.86 * s},
                                   {0.24 * s, 0.92 * s},
                                   {0.76 * s, 0.92 * s},
                                   {0.82 * s, 0.86 * s},
                                   {0.82 * s, 0.28 * s},
                                   {0.62 * s, 0.08 * s},
                                   {0.62 * s, 0.28 * s},
                                   {0.82 * s, 0.28 * s}});
  return stroked(outline, w);
}

QPainterPath lines(qreal s, qreal w, std::initializer_list<std::pair<qreal, qreal>> rows,
                   qreal left) {
  QPainterPath path;
  // Each row is a horizontal line at height y from the shared `left` to its own `right`, all as
  // fractions of s; every row is stroked together into one outline.
  for (const auto& [y, right] : rows) path.addPath(polyline({{left * s, y * s}, {right * s, y * s}}));
  return stroked(path, w);
}

QPainterPath shieldOutline(qreal s) {
  QPainterPath path;
  path.moveTo(0.5 * s, 0.08 * s);
  // Four cubics trace the shield clockwise from the top point: the right shoulder, down to the
  // bottom tip, up the mirrored left side and back. The outline is symmetric about x = 0.5 s.
  path.cubicTo(0.62 * s, 0.16 * s, 0.76 * s, 0.2 * s, 0.86 * s, 0.2 * s);
  path.cubicTo(0.86 * s, 0.6 * s, 0.72 * s, 0.82 * s, 0.5 * s, 0.93 * s);
  path.cubicTo(0.28 * s, 0.82 * s, 0.14 * s, 0.6 * s, 0.14 * s, 0.2 * s);
  path.cubicTo(0.24 * s, 0.2 * s, 0.38 * s, 0.16 * s, 0.5 * s, 0.08 * s);
  path.closeSubpath();
  return path;
}

QPainterPath warningTriangle(qreal s) {
  // Uniting the triangle with a stroke of its own edge 0.12 s wide rounds its corners and grows it
  // by 0.06 s on every side.
  QPainterPath triangle = polyline({{0.5 * s, 0.12 * s}, {0.92 * s, 0.86 * s}, {0.08 * s, 0.86 * s}});
  triangle.closeSubpath();
  QPainterPathStroker rounder;
  rounder.setWidth(0.12 * s);
  rounder.setJoinStyle(Qt::RoundJoin);
  // Only the join style matters here, because a closed triangle has no line ends to cap.
  return triangle.united(rounder.createStroke(triangle)).simplified();
}

QPainterPath warningMark(qreal s) {
  // The mark is a stroked stem with a separate round dot below it.
  QPainterPath mark = stroked(polyline({{0.5 * s, 0.38 * s}, {0.5 * s, 0.6 * s}}), 0.1 * s);
  mark.addEllipse(QPointF(0.5 * s, 0.74 * s), 0.055 * s, 0.055 * s);
  return mark;
}

}  // namespace

QPainterPath glyphPath(Glyph glyph, qreal s) {
  // Stroke widths scale with the size but have floors so small glyphs stay visible: at s = 10,
  // thin = 1 and bold = 1.3; at s = 20, thin = 1.6 and bold = 2.6.
  const qreal thin = std::max<qreal>(1.0, 0.08 * s);
  const qreal bold = std::max<qreal>(1.2, 0.13 * s);
  // The square is inset by 8 % on each side and serves as the body of the checkbox squares and the
  // filled discs.
  const QRectF square(0.08 * s, 0.08 * s, 0.84 * s, 0.84 * s);
  switch (glyph) {
    case Glyph::checkboxAll:
      // Marks on filled glyphs are subtracted rather than painted, so whatever lies behind shows
      // through them in a single fill.
      return roundedRect(square, 0.2 * s).subtracted(stroked(checkMark(s), bold));
    case Glyph::checkboxSome:
      return roundedRect(square, 0.2 * s)
          .subtracted(stroked(polyline({{0.3 * s, 0.5 * s}, {0.7 * s, 0.5 * s}}), bold));
    case Glyph::checkboxNone:
      // The square is inset by half the stroke width, so the ring's outer edge lines up with the
      // edge of the filled checkbox squares.
      return stroked(roundedRect(square.adjusted(thin / 2, thin / 2, -thin / 2, -thin / 2), 0.18 * s),
                     thin);
    case Glyph::chevronDown:
      return stroked(polyline({{0.2 * s, 0.36 * s}, {0.5 * s, 0.66 * s}, {0.8 * s, 0.36 * s}}), bold);
    case Glyph::chevronLeft:
      return stroked(polyline({{0.64 * s, 0.2 * s}, {0.34 * s, 0.5 * s}, {0.64 * s, 0.8 * s}}), bold);
    case Glyph::chevronRight:
      return stroked(polyline({{0.36 * s, 0.2 * s}, {0.66 * s, 0.5 * s}, {0.36 * s, 0.8 * s}}), bold);
    case Glyph::arrowRight: {
      QPainterPath arrow = polyline({{0.14 * s, 0.5 * s}, {0.84 * s, 0.5 * s}});
      arrow.addPath(polyline({{0.56 * s, 0.22 * s}, {0.84 * s, 0.5 * s}, {0.56 * s, 0.78 * s}}));
      // Shaft and head are stroked as one path, so their round joins merge at the tip.
      return stroked(arrow, bold);
    }
    case Glyph::shieldCheck: {
      QPainterPath shield = stroked(shieldOutline(s), thin);
      shield.addPath(stroked(polyline({{0.34 * s, 0.5 * s}, {0.46 * s, 0.62 * s}, {0.67 * s, 0.38 * s}}),
                             thin));
      // The shield and its check mark are stroked separately, then merged into one outline so
      // their overlap fills as a single shape.
      return shield.simplified();
    }
    case Glyph::photo: {
      QPainterPath frame = stroked(roundedRect(QRectF(0.1 * s, 0.2 * s, 0.8 * s, 0.6 * s), 0.1 * s), thin);
      QPainterPath mountain = polyline({{0.18 * s, 0.72 * s}, {0.4 * s, 0.46 * s}, {0.56 * s, 0.62 * s},
                                        {0.66 * s, 0.54 * s}, {0.82 * s, 0.72 * s}});
      // The mountain is closed and filled solid inside the stroked frame, and the sun is a filled
      // disc.
      mountain.closeSubpath();
      frame.addPath(mountain);
      frame.addEllipse(QPointF(0.66 * s, 0.36 * s), 0.06 * s, 0.06 * s);
      return frame.simplified();
    }
    case Glyph::docRichText: {
      QPainterPath doc = page(s, thin);
      doc.addPath(lines(s, thin, {{0.44, 0.7}, {0.56, 0.7}}, 0.3));
      // The picture is a filled block at the lower left. The two upper rows span the full text
      // width, and the two lower rows start at 0.54 s, to the right of the picture.
      doc.addRect(QRectF(0.3 * s, 0.66 * s, 0.18 * s, 0.14 * s));
      doc.addPath(lines(s, thin, {{0.7, 0.7}, {0.78, 0.7}}, 0.54));
      return doc.simplified();
    }
    case Glyph::docPlainText: {
      QPainterPath doc = page(s, thin);
      doc.addPath(lines(s, thin, {{0.42, 0.7}, {0.54, 0.7}, {0.66, 0.7}, {0.78, 0.7}}, 0.3));
      return doc.simplified();
    }
    case Glyph::docText: {
      QPainterPath doc = page(s, thin);
      // The rows end at different points to suggest paragraphs.
      doc.addPath(lines(s, thin, {{0.42, 0.7}, {0.54, 0.62}, {0.66, 0.7}, {0.78, 0.52}}, 0.3));
      return doc.simplified();
    }
    case Glyph::tableCells: {
      const QRectF table(0.1 * s, 0.18 * s, 0.8 * s, 0.64 * s);
      QPainterPath grid = roundedRect(table, 0.08 * s);
      // Two horizontal lines at a third and at two thirds of the height, plus a vertical line at
      // the centre, are stroked together with the frame, giving six cells.
      grid.moveTo(table.left(), table.top() + table.height() / 3);
      grid.lineTo(table.right(), table.top() + table.height() / 3);
      grid.moveTo(table.left(), table.top() + 2 * table.height() / 3);
      grid.lineTo(table.right(), table.top() + 2 * table.height() / 3);
      grid.moveTo(table.center().x(), table.top());
      grid.lineTo(table.center().x(), table.bottom());
      return stroked(grid, thin);
    }
    case Glyph::stackedSquares: {
      QPainterPath front = roundedRect(QRectF(0.1 * s, 0.3 * s, 0.6 * s, 0.6 * s), 0.12 * s);
      // Only the part of the back square not hidden by the front one is drawn, as an open line. It
      // stops just short of the front square.
      QPainterPath back = polyline({{0.3 * s, 0.22 * s}, {0.3 * s, 0.18 * s}, {0.34 * s, 0.1 * s},
                                    {0.82 * s, 0.1 * s}, {0.9 * s, 0.18 * s}, {0.9 * s, 0.62 * s},
                                    {0.82 * s, 0.7 * s}, {0.78 * s, 0.7 * s}});
      QPainterPath both = stroked(front, thin);
      both.addPath(stroked(back, thin));
      return both.simplified();
    }
    case Glyph::circle: {
      QPainterPath ring;
      ring.addEllipse(square.adjusted(thin / 2, thin / 2, -thin / 2, -thin / 2));
      return stroked(ring, thin);
    }
    case Glyph::checkmarkCircleFill: {
      QPainterPath disc;
      disc.addEllipse(square);
      return disc.subtracted(stroked(checkMark(s), bold));
    }
    case Glyph::exclamationmarkCircleFill: {
      QPainterPath disc;
      disc.addEllipse(square);
      QPainterPath mark = stroked(polyline({{0.5 * s, 0.28 * s}, {0.5 * s, 0.56 * s}}), bold);
      mark.addEllipse(QPointF(0.5 * s, 0.71 * s), bold * 0.6, bold * 0.6);
      return disc.subtracted(mark);
    }
    case Glyph::checkmark:
      return stroked(polyline({{0.18 * s, 0.52 * s}, {0.4 * s, 0.74 * s}, {0.82 * s, 0.26 * s}}), bold);
    case Glyph::xmark: {
      QPainterPath cross = polyline({{0.24 * s, 0.24 * s}, {0.76 * s, 0.76 * s}});
      cross.addPath(polyline({{0.76 * s, 0.24 * s}, {0.24 * s, 0.76 * s}}));
      return stroked(cross, bold);
    }
    case Glyph::minus:
      return stroked(polyline({{0.22 * s, 0.5 * s}, {0.78 * s, 0.5 * s}}), bold);
    case Glyph::warningFilled:
      return warningTriangle(s).subtracted(warningMark(s));
    case Glyph::plusOnSquares: {
      const QRectF frontBox(0.1 * s, 0.3 * s, 0.6 * s, 0.6 * s);
      // The plus is cut out of the filled front square with thin strokes. The back square is the
      // same open outline as in stackedSquares.
      QPainterPath front = roundedRect(frontBox, 0.12 * s)
                               .subtracted(stroked(polyline({{0.4 * s, 0.45 * s}, {0.4 * s, 0.75 * s}}), thin))
                               .subtracted(stroked(polyline({{0.25 * s, 0.6 * s}, {0.55 * s, 0.6 * s}}), thin));
      QPainterPath back = polyline({{0.3 * s, 0.22 * s}, {0.3 * s, 0.18 * s}, {0.34 * s, 0.1 * s},
                                    {0.82 * s, 0.1 * s}, {0.9 * s, 0.18 * s}, {0.9 * s, 0.62 * s},
                                    {0.82 * s, 0.7 * s}, {0.78 * s, 0.7 * s}});
      front.addPath(stroked(back, thin));
      return front.simplified();
    }
    case Glyph::arrowIntoDoc: {
      QPainterPath doc = page(s, thin);
      // The shaft and the arrowhead are stroked as separate paths and merged by simplified()
      // below.
      doc.addPath(stroked(polyline({{0.5 * s, 0.36 * s}, {0.5 * s, 0.74 * s}}), thin));
      doc.addPath(stroked(polyline({{0.36 * s, 0.6 * s}, {0.5 * s, 0.74 * s}, {0.64 * s, 0.6 * s}}), thin));
      return doc.simplified();
    }
    case Glyph::xmarkCircle: {
      QPainterPath circle;
      // This disc has a radius of 0.44 s, slightly larger than the 0.42 s discs drawn in `square`.
      circle.addEllipse(QPointF(0.5 * s, 0.5 * s), 0.44 * s, 0.44 * s);
      QPainterPath cross = polyline({{0.35 * s, 0.35 * s}, {0.65 * s, 0.65 * s}});
      cross.addPath(polyline({{0.65 * s, 0.35 * s}, {0.35 * s, 0.65 * s}}));
      return circle.subtracted(stroked(cross, bold));
    }
    case Glyph::photoOnRect: {
      // The photo glyph is built at 0.84 s, which puts it in the top-left 0.84 s square, then
      // shifted down by 0.12 s. The open frame behind it shows above it and to its right.
      QPainterPath front = glyphPath(Glyph::photo, 0.84 * s).translated(0, 0.12 * s);
      front.addPath(stroked(polyline({{0.2 * s, 0.22 * s}, {0.2 * s, 0.16 * s}, {0.92 * s, 0.16 * s},
                                      {0.92 * s, 0.66 * s}, {0.86 * s, 0.66 * s}}),
                            thin));
      return front.simplified();
    }
    case Glyph::cameraViewfinder: {
      // `a` and `b` are the inset corners and `arm` the length of each bracket leg; each bracket
      // runs from one leg end through its corner to the other leg end.
      const qreal a = 0.1 * s, b = 0.9 * s, arm = 0.2 * s;
      QPainterPath brackets = polyline({{a, a + arm}, {a, a}, {a + arm, a}});
      brackets.addPath(polyline({{b - arm, a}, {b, a}, {b, a + arm}}));
      brackets.addPath(polyline({{b, b - arm}, {b, b}, {b - arm, b}}));
      brackets.addPath(polyline({{a + arm, b}, {a, b}, {a, b - arm}}));
      QPainterPath camera = stroked(brackets, thin);
      camera.addPath(roundedRect(QRectF(0.28 * s, 0.36 * s, 0.44 * s, 0.32 * s), 0.06 * s));
      camera.addRect(QRectF(0.42 * s, 0.31 * s, 0.16 * s, 0.06 * s));
      QPainterPath lens;
      lens.addEllipse(QPointF(0.5 * s, 0.52 * s), 0.08 * s, 0.08 * s);
      // The lens is cut out only after the body, the top bump and the brackets are merged, so the
      // hole shows through the body.
      return camera.simplified().subtracted(lens);
    }
  }
  // Reached only for a value outside the listed glyphs; the empty path paints nothing.
  return {};
}

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color,
                qreal rotationDegrees) {
  // The glyph uses the box's smaller side so it stays square: in a 40×20 box it is 20 px, centred.
  const qreal size = std::min(box.width(), box.height());
  // save and restore keep the transform and render hint from leaking into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The origin moves to the box centre, the painter rotates there, and then it shifts back by half
  // the size, so the glyph turns about its own centre.
  painter.translate(box.center());
  painter.rotate(rotationDegrees);
  painter.translate(-size / 2, -size / 2);
  painter.fillPath(glyphPath(glyph, size), color);
  painter.restore();
}

void paintWarningTriangle(QPainter& painter, const QRectF& box) {
  const qreal size = std::min(box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The same centring without rotation. The mark is painted over the triangle in a dark colour
  // instead of being cut out, so it stays opaque over any background.
  painter.translate(box.center().x() - size / 2, box.center().y() - size / 2);
  painter.fillPath(warningTriangle(size), QColor(255, 204, 0));
  painter.fillPath(warningMark(size), QColor(30, 30, 30));
  painter.restore();
}

}  // namespace velquin
