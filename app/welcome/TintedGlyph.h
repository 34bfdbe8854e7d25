// SPDX-License-Identifier: GPL-3.0-or-later
// A fixed-size widget that paints one Glyph in one of the welcome window's tints
// (secondary from its palette, green or orange), with an accessible name.
#pragma once

#include <QWidget>

#include "app/theme/Glyphs.h"
#include "app/welcome/WelcomeRows.h"

namespace velquin {

QColor tintColor(Tint tint, const QPalette& palette);

class TintedGlyph final : public QWidget {
  Q_OBJECT

 public:
  TintedGlyph(int side, QWidget* parent = nullptr);

  void setGlyph(Glyph glyph, Tint tint);
  Glyph glyph() const { return glyph_; }
  Tint tint() const { return tint_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_ = Glyph::circle;
  Tint tint_ = Tint::secondary;
};

}  // namespace velquin
