// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/QuarterTurns.h"

#include <QTransform>

namespace velquin::QuarterTurns {

int normalised(int degrees) {
  // Integer division truncates and % keeps the sign, so the +4 folds negatives: -90 gives -1, then
  // 3, then 270. A value that is not a multiple of 90 drops toward zero: 135 gives 90, -45 gives
  // 0.
  const int quarter = ((degrees / 90) % 4 + 4) % 4;
  return quarter * 90;
}

QSize uprightSize(QSize stored, int degrees) {
  const int turn = normalised(degrees);
  return turn == 90 || turn == 270 ? stored.transposed() : stored;
}

// Gives the box of the same ink after the picture is turned clockwise by `degrees`: at 90, x 0.1,
// y 0.2, width 0.3, height 0.1 becomes x 0.7, y 0.1, width 0.1, height 0.3.
NormalizedRect turnedBox(const NormalizedRect& box, int degrees) {
  switch (normalised(degrees)) {
    case 90:
      return {1.0 - box.y - box.height, box.x, box.height, box.width};
    case 180:
      return {1.0 - box.x - box.width, 1.0 - box.y - box.height, box.width, box.height};
    case 270:
      return {box.y, 1.0 - box.x - box.width, box.height, box.width};
    default:
      return box;
  }
}

// The inverse direction, from a rect in the upright picture to pixels of the stored one, clipped
// first to the upright size: stored 100×50 at 90, upright (10, 20, 5, 8) becomes (20, 35, 8, 5).
QRect storedRect(const QRect& upright, QSize stored, int degrees) {
  const int turn = normalised(degrees);
  const QRect part = upright.intersected(QRect(QPoint(0, 0), uprightSize(stored, turn)));
  if (part.isEmpty()) return {};
  const int width = stored.width();
  const int height = stored.height();
  switch (turn) {
    case 90:
      return {part.y(), height - part.x() - part.width(), part.height(), part.width()};
    case 180:
      return {width - part.x() - part.width(), height - part.y() - part.height(), part.width(), part.height()};
    case 270:
      return {width - part.y() - part.height(), part.x(), part.height(), part.width()};
    default:
      return part;
  }
}

QImage uprightPart(const QImage& stored, const QRect& upright, int degrees) {
  const int turn = normalised(degrees);
  const QRect source = storedRect(upright, stored.size(), turn);
  if (source.isEmpty()) return {};
  QImage part;
  // A full-width part with no turn wraps the stored rows without copying, so `stored` must outlive
  // the result and stay unchanged.
  if (turn == 0 && source.x() == 0 && source.width() == stored.width()) {
    part = QImage(stored.constScanLine(source.y()), source.width(), source.height(), stored.bytesPerLine(),
                  stored.format());
  } else {
    const QImage copied = stored.copy(source);
    if (copied.isNull()) return {};
    part = turn == 0 ? copied : copied.transformed(QTransform().rotate(turn));
    if (part.isNull()) return {};
  }
  // The resolution is set on every path, including the wrapped rows, which carry none of their
  // own.
  part.setDotsPerMeterX(stored.dotsPerMeterX());
  part.setDotsPerMeterY(stored.dotsPerMeterY());
  return part;
}

}  // namespace velquin::QuarterTurns
