// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/Spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include "app/theme/Theme.h"

namespace velquin {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMilliseconds = 80;
constexpr qreal kDiameter = 16;
}  // namespace

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::setFrozen(bool frozen) {
  frozen_ = frozen;
  updateTimer();
}

void Spinner::updateTimer() {
  // The timer runs only while the spinner is visible and not frozen. showEvent, hideEvent and
  // setFrozen all come here. The isActive check keeps a timer that is already running from being
  // restarted, which would push its next tick back.
  if (isVisible() && !frozen_) {
    if (!timer_.isActive()) timer_.start(kStepMilliseconds, this);
  } else {
    timer_.stop();
  }
}

void Spinner::showEvent(QShowEvent*) { updateTimer(); }
void Spinner::hideEvent(QHideEvent*) { updateTimer(); }

void Spinner::timerEvent(QTimerEvent* event) {
  // Ticks from any other timer go to the base class. Only this timer advances the step.
  if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
  step_ = (step_ + 1) % kSpokes;
  update();
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(QRectF(rect()).center());
  const qreal outer = kDiameter / 2;
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // Age counts how many steps ago this spoke was the brightest. With step_ at 3, spoke 3 has age
    // 0 and full opacity, and spoke 2 has age 1. Spoke 4 has age (3 - 4 + 12) % 12 = 11 and
    // opacity 1 - 0.7 = 0.3.
    const int age = (step_ - spoke + kSpokes) % kSpokes;
    QPen pen(white(1.0 - 0.7 * age / (kSpokes - 1)), 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.save();
    painter.rotate(360.0 * spoke / kSpokes);
    // Before rotation each spoke points straight up. It runs from half the radius to the full
    // radius, which is 4 to 8 px from the centre.
    painter.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer));
    painter.restore();
  }
}

}  // namespace velquin
