// SPDX-License-Identifier: GPL-3.0-or-later
// The ears shown when the pointer rests on a notch whose tray holds copies: the
// current copy's redacted thumbnail in the left ear (nothing without one) and a
// chevron (10 px bold, white at 60 %) in the right ear. It takes no clicks (the
// panel does) and reads as one accessible element with the peek label.
#pragma once

#include <QWidget>

namespace velquin {

class Tray;

class PeekView : public QWidget {
 public:
  PeekView(const Tray& tray, qreal zoneHeight, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Tray& tray_;
  qreal zoneHeight_;
};

}  // namespace velquin
