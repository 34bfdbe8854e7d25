// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/TintedGlyph.h"

#include <QPainter>

#include "app/theme/Theme.h"

namespace velquin {

QColor tintColor(Tint tint, const QPalette& palette) {
  switch (tint) {
    case Tint::green: return greenColor();
    case Tint::orange: return orangeColor();
    case Tint::secondary: break;
  }
  // Secondary, and any value outside the enumerators, use the palette's secondary colour.
  return secondaryColor(palette);
}

TintedGlyph::TintedGlyph(int side, QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

void TintedGlyph::setGlyph(Glyph glyph, Tint tint) {
  // An unchanged glyph and tint pair schedules no repaint.
  if (glyph == glyph_ && tint == tint_) return;
  glyph_ = glyph;
  tint_ = tint;
  update();
}

void TintedGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The colour is taken from the palette at paint time, so a palette change shows at the next
  // repaint; the glyph fills the whole square.
  paintGlyph(painter, glyph_, QRectF(rect()), tintColor(tint_, palette()));
}

}  // namespace velquin
