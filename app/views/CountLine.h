// SPDX-License-Identifier: GPL-3.0-or-later
// A LineText for a count and its noun ("3 files"), elided at the end: when the
// leading number changes, the new number rolls in from below as the old one
// leaves upwards (NumberRoll, on the spring given), within the line's height,
// while the words after it change in place. A line elided into its number, or
// one that opens with no number, changes at once.
#pragma once

#include "app/views/LineText.h"
#include "app/views/NumberRoll.h"

namespace velquin {

class CountLine : public LineText {
 public:
  CountLine(QFont font, QColor color, const SpringCurve& spring, QWidget* parent = nullptr);

  void setText(const QString& text) override;
  QVariantAnimation& rollAnimation() { return roll_.animation(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NumberRoll roll_;
};

}  // namespace velquin
