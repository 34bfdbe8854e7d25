// SPDX-License-Identifier: GPL-3.0-or-later
// A pill-shaped push button in two emphasis levels and two sizes.
//
// Prominent: accentColor fill with an inkColor label; plain: white at 14 % with a
// white label. Regular: 13 px semibold, 18 px side padding, at least 30 px high;
// compact: 12 px, 12 px padding, at least 26 px high. The width hugs the padded
// label and a taller label makes the button taller. Corners have radius 8. The
// whole button is drawn at opacity 0.4 while it is disabled (also through a
// disabled ancestor) whatever its pressed state, 0.8 while pressed, else 1.
//
// The notch's cards use three capsule styles instead, each 5 px above and below
// the label: primary (13 px semibold black on white, 14 px at the sides),
// secondary (13 px semibold white on white at 16 %, 12 px) and quiet (13 px
// regular white at 70 %, no fill, 8 px).
#pragma once

#include <QAbstractButton>

namespace velquin {

enum class CardPill { none, primary, secondary, quiet };

struct PillButtonStyle {
  bool prominent = false;
  bool compact = false;
  CardPill card = CardPill::none;
};

class PillButton : public QAbstractButton {
 public:
  PillButton(const QString& text, PillButtonStyle style, QWidget* parent = nullptr);

  PillButtonStyle style() const { return style_; }
  void setCompact(bool compact);

  // The opacity the button is drawn at in its current state.
  qreal drawnOpacity() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;

  PillButtonStyle style_;
};

}  // namespace velquin
