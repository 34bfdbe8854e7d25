// SPDX-License-Identifier: GPL-3.0-or-later
// A number that rolls when it changes: the new number comes in from below while
// the old one leaves upwards, the old fading out as the new fades in, on a spring.
//
// The first number given shows at once; every later change starts the roll over,
// the number shown until then becoming the leaving one. paint() hands each number
// visible now to `draw` with its vertical offset (travel · progress upwards for
// the leaving number, travel · (1 − progress) downwards for the new one) and the
// painter's opacity set to the number's; the owner places the numbers and clips
// them to the box they roll through. Every frame of the roll repaints the owner.
#pragma once

#include <QString>
#include <QVariantAnimation>

#include <functional>

#include "app/views/SpringCurve.h"

class QPainter;
class QWidget;

namespace velquin {

class NumberRoll {
 public:
  NumberRoll(const SpringCurve& spring, QWidget& owner);

  void setNumber(const QString& number);
  const QString& number() const { return number_; }
  // The number that left last; the number itself until a change.
  const QString& leaving() const { return leaving_; }
  bool isRolling() const { return animation_.state() == QAbstractAnimation::Running; }
  // The spring's value now: 0 as a roll starts, 1 at rest.
  double progress() const;

  void paint(QPainter& painter, qreal travel,
             const std::function<void(const QString& number, qreal offset)>& draw) const;

  QVariantAnimation& animation() { return animation_; }

 private:
  SpringCurve spring_;
  QString number_;
  QString leaving_;
  bool shown_ = false;
  QVariantAnimation animation_;
};

}  // namespace velquin
