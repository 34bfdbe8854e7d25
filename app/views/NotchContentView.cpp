// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchContentView.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

#include "app/core/NotchModel.h"
#include "app/platform/MotionPreference.h"
#include "app/views/Shake.h"
#include "app/views/SpringCurve.h"

namespace velquin {
namespace {

constexpr int reducedMotionMs = 150;
constexpr int shakeMs = 450;

double mix(double from, double to, double t) { return from + (to - from) * t; }

NotchLook mix(const NotchLook& from, const NotchLook& to, double t) {
  return {mix(from.flare, to.flare, t), mix(from.bottomRadius, to.bottomRadius, t),
          QSizeF(mix(from.baseSize.width(), to.baseSize.width(), t),
                 mix(from.baseSize.height(), to.baseSize.height(), t)),
          mix(from.shadowOpacity, to.shadowOpacity, t)};
}

bool settlesQuickly(NotchPhase::Kind phase) {
  using Kind = NotchPhase::Kind;
  return phase == Kind::idle || phase == Kind::collecting || phase == Kind::pile ||
         phase == Kind::peek || phase == Kind::tray;
}

}  // namespace

NotchContentView::NotchContentView(NotchModel& model, const MotionPreference& motion,
                                   QWidget* parent)
    : QWidget(parent), model_(model), motion_(motion) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  from_ = to_ = NotchLook::of(model_.phase().kind(), model_.geometry());
  fromOpacity_ = toOpacity_ = model_.phase().kind() == NotchPhase::Kind::idle ? 0 : 1;
  morph_.setStartValue(0.0);
  morph_.setEndValue(1.0);
  shake_.setEasingCurve(QEasingCurve::Linear);
  shake_.setDuration(shakeMs);
  shake_.setStartValue(0.0);
  shake_.setEndValue(0.0);
  connect(&morph_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&shake_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&model_, &NotchModel::phaseChanged, this, &NotchContentView::startMorph);
  connect(&model_, &NotchModel::geometryChanged, this, &NotchContentView::startMorph);
  connect(&model_, &NotchModel::rejectionsChanged, this, &NotchContentView::startShake);
}

double NotchContentView::morphProgress() const {
  if (morph_.state() != QAbstractAnimation::Running) {
    return 1;
  }
  const double linear = static_cast<double>(morph_.currentTime()) / morph_.duration();
  if (eased_) {
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(linear);
  }
  return SpringCurve(springResponse_, springDamping_).atProgress(linear);
}

NotchLook NotchContentView::shownLook() const { return mix(from_, to_, morphProgress()); }

double NotchContentView::opacityNow() const {
  return std::clamp(mix(fromOpacity_, toOpacity_, morphProgress()), 0.0, 1.0);
}

void NotchContentView::startMorph() {
  from_ = shownLook();
  fromOpacity_ = opacityNow();
  to_ = NotchLook::of(model_.phase().kind(), model_.geometry());
  toOpacity_ = model_.phase().kind() == NotchPhase::Kind::idle ? 0 : 1;
  morph_.stop();
  eased_ = motion_.reduceMotion();
  if (eased_) {
    morph_.setDuration(reducedMotionMs);
  } else {
    const bool quick = settlesQuickly(model_.phase().kind());
    springResponse_ = quick ? 0.22 : 0.34;
    springDamping_ = quick ? 0.9 : 0.8;
    morph_.setDuration(SpringCurve(springResponse_, springDamping_).durationMs());
  }
  morph_.start();
  update();
}

void NotchContentView::startShake() {
  const double now = shake_.currentValue().toDouble();
  shake_.stop();
  shake_.setStartValue(now);
  shake_.setEndValue(static_cast<double>(model_.rejections()));
  shake_.start();
}

double NotchContentView::shakeOffsetNow() const {
  if (motion_.reduceMotion() || shake_.state() != QAbstractAnimation::Running) {
    return 0;
  }
  return shakeOffset(shake_.currentValue().toDouble());
}

QRectF NotchContentView::bodyRect() const {
  const QSizeF size = shownLook().contentSize();
  return {(width() - size.width()) / 2 + shakeOffsetNow(), 0, size.width(), size.height()};
}

void NotchContentView::paintEvent(QPaintEvent*) {
  const double opacity = opacityNow();
  if (opacity <= 0) {
    return;
  }
  const NotchLook shown = shownLook();
  QPainter painter(this);
  painter.setOpacity(opacity);
  body_.paint(painter, bodyRect(), shown.flare, shown.bottomRadius, shown.shadowOpacity);
}

}  // namespace velquin
