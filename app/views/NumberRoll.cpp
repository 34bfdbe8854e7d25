// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NumberRoll.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace velquin {

NumberRoll::NumberRoll(const SpringCurve& spring, QWidget& owner) : spring_(spring) {
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setDuration(spring_.durationMs());
  // Each animation frame repaints the owner, so its paint reads the new progress().
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, &owner, qOverload<>(&QWidget::update));
}

void NumberRoll::setNumber(const QString& number) {
  // On the first call shown_ is false, so leaving_ becomes the number itself and no animation
  // starts: the number appears at once. A repeat of the shown number is ignored and does not
  // restart a running roll.
  if (shown_ && number == number_) return;
  leaving_ = shown_ ? number_ : number;
  number_ = number;
  // Stopping first makes a change during a roll start again from 0 instead of continuing the old
  // one.
  animation_.stop();
  if (shown_) animation_.start();
  shown_ = true;
}

double NumberRoll::progress() const {
  if (!isRolling()) return 1;
  // The linear time fraction is mapped through the spring; for example, 150 ms of 300 gives
  // atProgress(0.5). The spring can overshoot 1, so paint() clamps the opacities.
  return spring_.atProgress(static_cast<double>(animation_.currentTime()) / animation_.duration());
}

void NumberRoll::paint(QPainter& painter, qreal travel,
                       const std::function<void(const QString& number, qreal offset)>& draw) const {
  const double now = progress();
  painter.save();
  // The leaving number is drawn only mid-roll; at rest, only the current number shows.
  if (now < 1) {
    painter.setOpacity(std::clamp(1 - now, 0.0, 1.0));
    draw(leaving_, -travel * now);
  }
  painter.setOpacity(std::clamp(now, 0.0, 1.0));
  draw(number_, travel * (1 - now));
  painter.restore();
}

}  // namespace velquin
