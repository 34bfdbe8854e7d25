// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/GlyphView.h"

#include <QPainter>

#include <cmath>

namespace velquin {

GlyphView::GlyphView(Glyph glyph, qreal size, QColor color, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
  // Rounds the size up, so a fractional size such as 15.5 gives a 16 px square.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
}

void GlyphView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGlyph(painter, glyph_, QRectF(rect()), color_);
}

}  // namespace velquin
