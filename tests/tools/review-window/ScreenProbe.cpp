// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenProbe.h"

#include <cstdlib>

namespace velquin::harness {

// Maps `point` from `widget` into the coordinates of `window`, so `widget` must lie inside
// `window`. A point off the grabbed image gives an invalid QColor, which isNear never accepts and
// describe prints as "(outside)".
QColor Shot::at(const QWidget& widget, QPointF point) const {
  const QPoint inWindow = widget.mapTo(window, point.toPoint());
  if (!image.rect().contains(inWindow)) return {};
  return image.pixelColor(inWindow);
}

bool Shot::contains(const QWidget& widget, QRectF rect, QColor color, int tolerance) const {
  // toAlignedRect rounds outward, so partly covered pixels are searched too: QRectF(0.5, 0.5, 2,
  // 2) becomes QRect(0, 0, 3, 3), and x and y run from 0 to 2, bottom and right inclusive.
  const QRect area = rect.toAlignedRect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (isNear(at(widget, QPointF(x, y)), color, tolerance)) return true;
    }
  }
  return false;
}

// Each of red, green and blue must differ by at most `tolerance`, and alpha is ignored. For
// example, (250,250,250) against white with tolerance 3 fails, since 255 - 250 = 5.
bool isNear(QColor actual, QColor expected, int tolerance) {
  return actual.isValid() && std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(QColor color) {
  if (!color.isValid()) return QStringLiteral("(outside)");
  return QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

void Checks::expect(bool condition, const QString& what) {
  if (!condition) failures_ << what;
}

void Checks::expectColor(const Shot& shot, const QWidget& widget, QPointF point, QColor expected, int tolerance,
                         const QString& what) {
  const QColor actual = shot.at(widget, point);
  // The message names the probe, then the colour read and the colour expected.
  if (!isNear(actual, expected, tolerance)) {
    failures_ << QStringLiteral("%1: %2 instead of %3").arg(what, describe(actual), describe(expected));
  }
}

}  // namespace velquin::harness
