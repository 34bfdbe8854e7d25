// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a card flying into its place, above everything else of its window.
//
// The overlay is a raised child of `card`'s window that covers it and lets every
// mouse event through (the flight starts above the tray view, and a widget cannot
// draw outside its parent). It shows `picture` (the card at rest, at the picture's
// logical size) at slot centre + offset, turned and scaled about its centre, at
// shownOpacity(): the flight's opacity times the opacity effects of `space` and
// its ancestors within the window, so the card fades in with the view it flies
// into (the overlay lies outside them), for 580 ms driven by animation(), then calls `landed` and
// deletes itself. `slotCenter` is in `space`'s coordinates; the overlay follows
// moves of `space` within the window.
#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "app/tray/Flight.h"

namespace velquin {

class FlightOverlay final : public QWidget {
 public:
  FlightOverlay(QWidget* space, QPointF slotCenter, QPointF start, QImage picture,
                std::function<void()> landed);

  QVariantAnimation& animation() { return animation_; }
  Flight flight() const;
  // Where the card's centre is drawn now, in the overlay's coordinates.
  QPointF drawnCenter() const;
  double shownOpacity() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> space_;
  QPointF slotCenter_;
  QPointF start_;
  QImage picture_;
  QVariantAnimation animation_;
};

}  // namespace velquin
