// SPDX-License-Identifier: GPL-3.0-or-later
// A plain button that shows one symbol and nothing else.
//
// The symbol is drawn `glyphSize` px large, centred in the button, in its colour,
// turned by `rotation` degrees about its centre; a disabled button draws it at a
// third of its opacity. The whole button rectangle takes clicks.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include "app/theme/Glyphs.h"

namespace velquin {

class GlyphButton : public QAbstractButton {
 public:
  GlyphButton(Glyph glyph, qreal glyphSize, QColor color, QWidget* parent = nullptr);

  void setRotation(qreal degrees);
  qreal rotation() const { return rotation_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  qreal glyphSize_;
  QColor color_;
  qreal rotation_ = 0;
};

}  // namespace velquin
