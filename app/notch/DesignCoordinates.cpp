// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/DesignCoordinates.h"

#include <cmath>

namespace velquin::DesignCoordinates {

ScreenRect fromQt(const QRectF& rect) {
  // Example: a Qt rectangle at y 0 with height 30 has its bottom edge at 30, so its y-up y is -30.
  return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF toQt(const ScreenRect& rect) {
  return QRectF(rect.x, -(rect.y + rect.height), rect.width, rect.height);
}

ScreenPoint fromQt(const QPointF& point) { return {point.x(), -point.y()}; }

QPointF toQt(const ScreenPoint& point) { return QPointF(point.x, -point.y); }

QRectF panelLocal(const ScreenRect& localRect, double panelHeight) {
  // Example: in a panel 100 high, a y-up rectangle at y 70 with height 30 touches the panel's top,
  // so its y-down y is 0.
  return QRectF(localRect.x, panelHeight - (localRect.y + localRect.height), localRect.width,
                localRect.height);
}

QString rectText(const ScreenRect& rect) {
  const QRectF qt = toQt(rect);
  // llround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  auto whole = [](double value) { return QString::number(std::llround(value)); };
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(whole(qt.x()), whole(qt.y()), whole(qt.width()), whole(qt.height()));
}

}  // namespace velquin::DesignCoordinates
