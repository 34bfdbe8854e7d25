// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/GlyphButton.h"

#include <QPainter>

#include <cmath>

namespace velquin {

GlyphButton::GlyphButton(Glyph glyph, qreal glyphSize, QColor color, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), glyphSize_(glyphSize), color_(color) {
  // NoFocus, so clicking the button never takes keyboard focus from another widget.
  setFocusPolicy(Qt::NoFocus);
}

void GlyphButton::setRotation(qreal degrees) {
  if (rotation_ == degrees) return;
  rotation_ = degrees;
  update();
}

QSize GlyphButton::sizeHint() const {
  // The button adds 3 px around the glyph on each side: a glyph size of 14.5 gives ceil(14.5) + 6
  // = 21 px square.
  const int side = static_cast<int>(std::ceil(glyphSize_)) + 6;
  return {side, side};
}

void GlyphButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(1.0 / 3.0);
  const QRectF box(QPointF(0, 0), QSizeF(glyphSize_, glyphSize_));
  // The glyph box is moved so its centre meets the widget's centre, and paintGlyph turns the glyph
  // about that point.
  paintGlyph(painter, glyph_, box.translated(QRectF(rect()).center() - box.center()), color_, rotation_);
}

}  // namespace velquin
