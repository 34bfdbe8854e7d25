// SPDX-License-Identifier: GPL-3.0-or-later
// A pill-shaped push button in two emphasis levels and two sizes.
//
// Prominent: accentColor fill with an inkColor label; plain: white at 14 % with a
// white label. Regular: 13 px semibold, 18 px side padding, at least 30 px high;
// compact: 12 px, 12 px padding, at least 26 px high. The width hugs the padded
// label and a taller label makes the button taller. Corners have radius 8. The
// whole button is drawn at opacity 0.4 while it is disabled (also through a
// disabled ancestor) whatever its pressed state, 0.8 while pressed, else 1.
#pragma once

#include <QAbstractButton>

namespace velquin {

struct PillButtonStyle {
  bool prominent = false;
  bool compact = false;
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
