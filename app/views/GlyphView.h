// SPDX-License-Identifier: GPL-3.0-or-later
// A fixed-size square that shows one glyph in one colour.
#pragma once

#include <QColor>
#include <QWidget>

#include "app/theme/Glyphs.h"

namespace velquin {

class GlyphView : public QWidget {
 public:
  GlyphView(Glyph glyph, qreal size, QColor color, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor color_;
};

}  // namespace velquin
