// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/FlightOverlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace velquin {

// The overlay is parented to space's window so it can draw anywhere in that window, beyond space's
// own bounds.
FlightOverlay::FlightOverlay(QWidget* space, QPointF slotCenter, QPointF start, QImage picture,
                             std::function<void()> landed)
    : QWidget(space->window()),
      space_(space),
      slotCenter_(slotCenter),
      start_(start),
      picture_(std::move(picture)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // The overlay covers the whole window; eventFilter keeps it that way when the window is resized.
  setGeometry(parentWidget()->rect());
  parentWidget()->installEventFilter(this);
  animation_.setStartValue(0);
  // The animated value counts milliseconds from 0 to 580, but only currentTime() is read; each
  // value change just requests a repaint.
  animation_.setEndValue(static_cast<int>(flightDuration * 1000));
  animation_.setDuration(static_cast<int>(flightDuration * 1000));
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&animation_, &QVariantAnimation::finished, this, [this, landed = std::move(landed)] {
    if (landed) landed();
    // landed runs before the deferred delete, while the overlay still exists.
    deleteLater();
  });
  // Raising puts the overlay above siblings that were created earlier.
  raise();
  show();
  animation_.start();
}

Flight FlightOverlay::flight() const {
  // currentTime() is in milliseconds and flightAt() takes seconds.
  return flightAt(animation_.currentTime() / 1000.0, start_);
}

QPointF FlightOverlay::drawnCenter() const {
  // Space's origin is mapped into the window and the slot centre is added to it; once space is
  // gone, the slot centre is used as it stands. Because every animation frame repaints, moves of
  // space are followed.
  const QPointF center = space_ ? QPointF(space_->mapTo(parentWidget(), QPoint(0, 0))) + slotCenter_
                                : slotCenter_;
  return center + flight().offset;
}

double FlightOverlay::shownOpacity() const {
  double opacity = flight().opacity;
  // The walk runs from space up to, but not including, the window, multiplying in each enabled
  // opacity effect; a flight opacity of 1 under an effect at 0.5 paints at 0.5.
  for (const QWidget* widget = space_.data(); widget != nullptr && widget != parentWidget();
       widget = widget->parentWidget()) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect != nullptr && effect->isEnabled()) opacity *= effect->opacity();
  }
  return opacity;
}

void FlightOverlay::paintEvent(QPaintEvent*) {
  const Flight now = flight();
  const double opacity = shownOpacity();
  // Nothing is painted while the result is fully transparent.
  if (opacity <= 0) return;
  const QSizeF size = picture_.deviceIndependentSize();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity);
  // Translating to the centre, then rotating, scaling and shifting back by half the size turns and
  // scales the picture about its own centre.
  painter.translate(drawnCenter());
  painter.rotate(now.angle);
  painter.scale(now.scale, now.scale);
  painter.translate(-size.width() / 2, -size.height() / 2);
  painter.drawImage(QPointF(0, 0), picture_);
}

bool FlightOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes of the window are acted on.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  // The event is passed on and never swallowed.
  return QWidget::eventFilter(watched, event);
}

}  // namespace velquin
