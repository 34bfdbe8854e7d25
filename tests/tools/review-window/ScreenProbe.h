// SPDX-License-Identifier: GPL-3.0-or-later
// Reading pixels of a grabbed screen at the places of the review's widgets.
//
// A Shot holds the screen pixels of the window and maps a point of any widget
// inside it onto them. Checks collects the failures of one state's probes.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace velquin::harness {

struct Shot {
  QImage image;
  const QWidget* window = nullptr;

  QColor at(const QWidget& widget, QPointF point) const;
  // Whether any pixel of `rect` (widget coordinates) is within `tolerance` of `color`.
  bool contains(const QWidget& widget, QRectF rect, QColor color, int tolerance) const;
};

bool isNear(QColor actual, QColor expected, int tolerance);
QString describe(QColor color);

class Checks {
 public:
  void expect(bool condition, const QString& what);
  void expectColor(const Shot& shot, const QWidget& widget, QPointF point, QColor expected, int tolerance,
                   const QString& what);
  const QStringList& failures() const { return failures_; }

 private:
  QStringList failures_;
};

}  // namespace velquin::harness
