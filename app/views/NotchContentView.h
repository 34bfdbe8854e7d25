// SPDX-License-Identifier: GPL-3.0-or-later
// The widget that fills a notch panel and draws the zone's notch body.
//
// The body hangs from the widget's top edge, centred, with the flares, bottom
// radius, size and shadow of the model's phase (see NotchLook); in idle it is
// drawn at opacity 0. A phase change morphs all four together on the new phase's
// spring (0.22 s / 0.9 into idle, collecting, pile, peek and tray; 0.34 s / 0.8
// otherwise), or on a 0.15 s ease-in-out with reduced motion. A new rejection
// shakes the body sideways, linearly over 0.45 s from wherever the shake stands;
// with reduced motion it stays still. The view decides nothing: it follows the
// model's signals.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "app/views/NotchBodyPainter.h"
#include "app/views/NotchLook.h"

namespace velquin {

class MotionPreference;
class NotchModel;

class NotchContentView : public QWidget {
  Q_OBJECT

 public:
  NotchContentView(NotchModel& model, const MotionPreference& motion, QWidget* parent = nullptr);

  // The body's measures as drawn now, mid-animation included.
  NotchLook shownLook() const;
  // The body's rectangle in the widget's coordinates as drawn now, shake included.
  QRectF bodyRect() const;
  double shakeOffsetNow() const;
  // The whole body's opacity now: 0 in idle, 1 otherwise, faded with the morph.
  double opacityNow() const;

  // The running animations, for stepping them frame by frame.
  QVariantAnimation& phaseAnimation() { return morph_; }
  QVariantAnimation& shakeAnimation() { return shake_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void startMorph();
  void startShake();
  double morphProgress() const;

  NotchModel& model_;
  const MotionPreference& motion_;
  NotchBodyPainter body_;
  NotchLook from_;
  NotchLook to_;
  double fromOpacity_ = 0;
  double toOpacity_ = 0;
  double springResponse_ = 0;
  double springDamping_ = 0;
  bool eased_ = false;
  QVariantAnimation morph_;
  QVariantAnimation shake_;
};

}  // namespace velquin
