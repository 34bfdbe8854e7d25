// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchContentView.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>

#include "app/core/NotchModel.h"
#include "app/core/Pile.h"
#include "app/platform/MotionPreference.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"
#include "app/tray/EntryView.h"
#include "app/tray/Tray.h"
#include "app/tray/TrayView.h"
#include "app/views/OfferView.h"
#include "app/views/PeekView.h"
#include "app/views/PileEarsView.h"
#include "app/views/PileView.h"
#include "app/views/Shake.h"
#include "app/views/SpringCurve.h"
#include "app/views/StatusRow.h"

namespace velquin {
namespace {

constexpr int reducedMotionMs = 150;
constexpr int shakeMs = 450;
constexpr int fadeMs = 120;
constexpr int recoilInMs = 130;
// The spring, response 0.3 and damping 0.5, that brings the body back from a recoil.
const SpringCurve recoilBack(0.3, 0.5);
constexpr QSizeF recoiled(1.07, 0.8);

using Overlay = NotchContentView::Overlay;

// Overlays drawn on the body's lower part, which vanish during the squash.
bool sitsOnBody(Overlay kind) {
  return kind == Overlay::status || kind == Overlay::offer || kind == Overlay::pile;
}

// Overlays with their own short fade rather than the phase change's curve.
bool fadesQuickly(Overlay kind) {
  return kind == Overlay::peek || kind == Overlay::pileEars || kind == Overlay::tray;
}

// An opacity effect only while the widget is translucent: a full-opacity widget
// paints directly, without an offscreen pass.
void setOpacity(QWidget* widget, double opacity) {
  if (widget == nullptr) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (opacity >= 1) {
    if (effect != nullptr) widget->setGraphicsEffect(nullptr);
    return;
  }
  if (effect == nullptr) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  // Opacities below zero are clamped to zero for the effect.
  effect->setOpacity(std::max(0.0, opacity));
}

// t is not clamped: a t above 1 carries the value past `to`.
double mix(double from, double to, double t) { return from + (to - from) * t; }

NotchLook mix(const NotchLook& from, const NotchLook& to, double t) {
  return {mix(from.flare, to.flare, t), mix(from.bottomRadius, to.bottomRadius, t),
          QSizeF(mix(from.baseSize.width(), to.baseSize.width(), t),
                 mix(from.baseSize.height(), to.baseSize.height(), t)),
          mix(from.shadowOpacity, to.shadowOpacity, t)};
}

// The phases that startMorph moves on the quicker, more damped spring.
bool settlesQuickly(NotchPhase::Kind phase) {
  using Kind = NotchPhase::Kind;
  return phase == Kind::idle || phase == Kind::collecting || phase == Kind::pile ||
         phase == Kind::peek || phase == Kind::tray;
}

}  // namespace

NotchContentSources defaultNotchContentSources() {
  return NotchContentSources{Pile::shared(), Tray::shared(), &defaultTrayViewServices};
}

NotchContentView::NotchContentView(NotchModel& model, const MotionPreference& motion,
                                   QWidget* parent)
    : NotchContentView(model, motion, defaultNotchContentSources(), parent) {}

NotchContentView::NotchContentView(NotchModel& model, const MotionPreference& motion,
                                   NotchContentSources sources, QWidget* parent)
    : QWidget(parent), model_(model), motion_(motion), sources_(std::move(sources)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  // Starts at rest on the model's phase with from_ equal to to_. A stopped morph counts as
  // progress 1, so that look is drawn without any animation.
  from_ = to_ = NotchLook::of(model_.phase().kind(), model_.geometry());
  fromOpacity_ = toOpacity_ = model_.phase().kind() == NotchPhase::Kind::idle ? 0 : 1;
  morph_.setStartValue(0.0);
  morph_.setEndValue(1.0);
  shake_.setEasingCurve(QEasingCurve::Linear);
  shake_.setDuration(shakeMs);
  // Start and end are both 0 until the first rejection. startShake later moves the end to the
  // model's rejection count.
  shake_.setStartValue(0.0);
  shake_.setEndValue(0.0);
  recoilFrom_ = recoilTo_ = model_.recoil() ? 1 : 0;
  recoil_.setStartValue(0.0);
  recoil_.setEndValue(1.0);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(fadeMs);
  // Every tick of any animation calls frame, which places the overlays again and repaints.
  for (QVariantAnimation* animation : {&morph_, &shake_, &recoil_, &fade_}) {
    connect(animation, &QVariantAnimation::valueChanged, this, &NotchContentView::frame);
  }
  // finishFade drops the outgoing overlay only once morph and fade have both stopped, so whichever
  // ends last removes it.
  connect(&morph_, &QAbstractAnimation::finished, this, &NotchContentView::finishFade);
  connect(&fade_, &QAbstractAnimation::finished, this, &NotchContentView::finishFade);
  // A final frame once the recoil stops shows the live overlays again at scale 1. recoilNow
  // returns recoilTo_ when the recoil is not running.
  connect(&recoil_, &QAbstractAnimation::finished, this, &NotchContentView::frame);
  connect(&model_, &NotchModel::phaseChanged, this, [this] {
    // The morph is retargeted before the overlay is replaced, so the new overlay's fade follows
    // the new morph's progress.
    startMorph();
    replaceOverlay();
  });
  connect(&model_, &NotchModel::geometryChanged, this, &NotchContentView::startMorph);
  connect(&model_, &NotchModel::rejectionsChanged, this, &NotchContentView::startShake);
  connect(&model_, &NotchModel::recoilChanged, this, &NotchContentView::startRecoil);
  connect(&model_, &NotchModel::reviewChanged, this, &NotchContentView::replaceOverlay);
  connect(&model_, &NotchModel::spitEntryChanged, this, [this] {
    // Only a tray overlay takes the spit entry.
    if (auto* tray = dynamic_cast<TrayView*>(overlay_.data())) tray->setSpitID(model_.spitEntry());
  });
  connect(&sources_.pile, &Pile::itemsChanged, this, &NotchContentView::refreshStatus);
  replaceOverlay();
  // Nothing is animating yet, so this deletes no overlay and only places the first one.
  finishFade();
}

double NotchContentView::morphProgress() const {
  if (morph_.state() != QAbstractAnimation::Running) {
    return 1;
  }
  // Elapsed time over duration; for example, 170 ms of 340 gives 0.5.
  const double linear = static_cast<double>(morph_.currentTime()) / morph_.duration();
  if (eased_) {
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(linear);
  }
  // Rebuilds the curve from the response and damping that startMorph stored.
  return SpringCurve(springResponse_, springDamping_).atProgress(linear);
}

NotchLook NotchContentView::shownLook() const { return mix(from_, to_, morphProgress()); }

double NotchContentView::opacityNow() const {
  // The result is clamped to 0..1 because the progress itself is not clamped.
  return std::clamp(mix(fromOpacity_, toOpacity_, morphProgress()), 0.0, 1.0);
}

void NotchContentView::startMorph() {
  // Starts from the look drawn now, so an interrupted morph goes on toward the new target without
  // a jump.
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
    // The spring's own length sets the animation's duration.
    morph_.setDuration(SpringCurve(springResponse_, springDamping_).durationMs());
  }
  morph_.start();
  // Places and repaints at once, before the first tick.
  frame();
}

void NotchContentView::startShake() {
  // Continues from the current value toward the new count, so a rejection arriving mid-shake does
  // not restart it at zero.
  const double now = shake_.currentValue().toDouble();
  shake_.stop();
  shake_.setStartValue(now);
  shake_.setEndValue(static_cast<double>(model_.rejections()));
  shake_.start();
}

void NotchContentView::startRecoil() {
  recoilFrom_ = recoilNow();
  recoilTo_ = model_.recoil() ? 1 : 0;
  recoil_.stop();
  // 130 ms going in; the spring's length coming back.
  recoil_.setDuration(recoilTo_ > recoilFrom_ ? recoilInMs : recoilBack.durationMs());
  recoil_.start();
  frame();
}

double NotchContentView::recoilNow() const {
  if (recoil_.state() != QAbstractAnimation::Running) return recoilTo_;
  const double linear = static_cast<double>(recoil_.currentTime()) / recoil_.duration();
  // InQuad going in, the spring coming back. Mixing from recoilFrom_ lets an interrupted recoil go
  // on from where it stood.
  const double curve = recoilTo_ > recoilFrom_ ? QEasingCurve(QEasingCurve::InQuad).valueForProgress(linear)
                                               : recoilBack.atProgress(linear);
  return mix(recoilFrom_, recoilTo_, curve);
}

QSizeF NotchContentView::scaleNow() const {
  const double recoil = recoilNow();
  // For example, recoil 0.5 gives a scale of 1.035 x 0.9.
  return {mix(1, recoiled.width(), recoil), mix(1, recoiled.height(), recoil)};
}

double NotchContentView::shakeOffsetNow() const {
  // With reduced motion the shake still runs but moves nothing.
  if (motion_.reduceMotion() || shake_.state() != QAbstractAnimation::Running) {
    return 0;
  }
  return shakeOffset(shake_.currentValue().toDouble());
}

QRectF NotchContentView::bodyRect() const {
  const QSizeF size = shownLook().contentSize();
  // Centred horizontally and hanging from y = 0; the shake moves only x.
  return {(width() - size.width()) / 2 + shakeOffsetNow(), 0, size.width(), size.height()};
}

double NotchContentView::fadeProgress(Overlay kind) const {
  if (fadesQuickly(kind)) {
    if (fade_.state() != QAbstractAnimation::Running) return 1;
    // OutQuad over the elapsed part of fadeMs.
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(static_cast<double>(fade_.currentTime()) / fadeMs);
  }
  // Other kinds follow the morph, clamped to 0..1.
  return std::clamp(morphProgress(), 0.0, 1.0);
}

Overlay NotchContentView::overlayFor(const NotchModel& model) {
  using Kind = NotchPhase::Kind;
  switch (model.phase().kind()) {
    case Kind::hovering:
    case Kind::rejected:
    case Kind::working:
    case Kind::failed:
      return Overlay::status;
    case Kind::offer:
      return Overlay::offer;
    case Kind::pile:
      return Overlay::pile;
    case Kind::peek:
      return Overlay::peek;
    case Kind::collecting:
      return Overlay::pileEars;
    case Kind::tray:
      return Overlay::tray;
    case Kind::review:
      // A review phase without a review model shows no overlay.
      return model.review() ? Overlay::review : Overlay::none;
    case Kind::idle:
    case Kind::armed:
      break;
  }
  return Overlay::none;
}

QWidget* NotchContentView::makeOverlay(Overlay kind) {
  // The ears and the peek are laid out against the zone's height.
  const qreal zoneHeight = model_.geometry().zone().height;
  switch (kind) {
    case Overlay::none:
      return nullptr;
    case Overlay::status:
      return new StatusRow(this);
    case Overlay::offer:
      return new OfferView(
          *model_.phase().screenshotOffer(),
          [this](NotchModel::OfferChoice choice) {
            // Answers are passed on only when the model has a handler set.
            if (model_.onOfferChoice) model_.onOfferChoice(choice);
          },
          this);
    case Overlay::pile:
      return new PileView(
          sources_.pile,
          [this](bool redact) {
            if (model_.onPileChoice) model_.onPileChoice(redact);
          },
          this);
    case Overlay::peek:
      return new PeekView(sources_.tray, zoneHeight, this);
    case Overlay::pileEars:
      return new PileEarsView(sources_.pile, zoneHeight, this);
    case Overlay::tray:
      return new TrayView(
          sources_.tray, model_.spitEntry(), true, [this](bool dragging) { model_.setDraggingOut(dragging); },
          sources_.trayServices(), this);
    case Overlay::review: {
      auto* view = new ReviewView(*model_.review(), this);
      // The view reads its model until it is gone, even after the notch moved on
      // to another review: the connection keeps the model alive that long.
      connect(view, &QObject::destroyed, view, [kept = model_.review()] {});
      return view;
    }
  }
  return nullptr;
}

void NotchContentView::replaceOverlay() {
  const Overlay kind = overlayFor(model_);
  // An overlay of the same kind is kept and reused, except offer and review. Those are always
  // rebuilt, since each is built from the phase's own offer or review.
  const bool keeps = kind == overlayKind_ && kind != Overlay::offer && kind != Overlay::review;
  if (!keeps) {
    const bool reviewLeaves = overlayKind_ == Overlay::review && kind != Overlay::review;
    // An outgoing overlay still fading is dropped at once when another replacement comes.
    delete outgoing_;
    outgoing_ = overlay_;
    outgoingKind_ = overlayKind_;
    if (outgoing_ != nullptr) outgoing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlayKind_ = kind;
    overlay_ = makeOverlay(kind);
    if (overlay_ != nullptr) overlay_->show();
    if (kind == Overlay::review) {
      // Only the review gets the focus; the panel is told, so it can hold the keyboard focus.
      overlay_->setFocus();
      if (onReviewFocus) onReviewFocus(true);
    } else if (reviewLeaves && onReviewFocus) {
      onReviewFocus(false);
    }
    // The quick fade restarts whenever the incoming or the outgoing kind uses it.
    if (fadesQuickly(kind) || fadesQuickly(outgoingKind_)) {
      fade_.stop();
      fade_.start();
    }
  }
  refreshStatus();
  frame();
}

void NotchContentView::refreshStatus() {
  if (auto* row = dynamic_cast<StatusRow*>(overlay_.data())) {
    // When statusContent gives nothing, the row keeps its previous content.
    if (const auto content = statusContent(model_.phase(), sources_.pile)) row->setContent(*content);
  }
  updateAccessibleName();
}

void NotchContentView::finishFade() {
  // Waits until both animations have stopped.
  if (morph_.state() == QAbstractAnimation::Running || fade_.state() == QAbstractAnimation::Running) return;
  delete outgoing_;
  outgoingKind_ = Overlay::none;
  frame();
}

void NotchContentView::updateAccessibleName() {
  QStringList names;
  if (overlay_ != nullptr) {
    // The overlay's own name is preferred; otherwise its children's non-empty names are joined
    // with ", ".
    if (!overlay_->accessibleName().isEmpty()) {
      names << overlay_->accessibleName();
    } else {
      for (const QWidget* child : overlay_->findChildren<QWidget*>()) {
        if (!child->accessibleName().isEmpty()) names << child->accessibleName();
      }
    }
  }
  setAccessibleName(names.join(QStringLiteral(", ")));
}

QRectF NotchContentView::rectFor(Overlay kind, const QRectF& body, const QWidget* widget) const {
  const double flare = shownLook().flare;
  // The tray and the review start zone height + 10 below the body's top.
  const double below = model_.geometry().zone().height + 10;
  switch (kind) {
    case Overlay::status:
      return body.adjusted(flare + 20, 0, -(flare + 20), -22);
    case Overlay::offer:
    case Overlay::pile: {
      const QRectF area = body.adjusted(flare + 20, 0, -(flare + 20), -22);
      const QSize hint = widget->sizeHint();
      // The card's size hint, capped to the padded area and placed at its bottom centre.
      const QSizeF size(std::min<qreal>(hint.width(), area.width()), std::min<qreal>(hint.height(), area.height()));
      return {area.center().x() - size.width() / 2, area.bottom() - size.height(), size.width(), size.height()};
    }
    case Overlay::peek:
    case Overlay::pileEars:
      return body.adjusted(flare, 0, -flare, 0);
    case Overlay::tray:
      return body.adjusted(flare + 18, below, -(flare + 18), -16);
    case Overlay::review:
      return body.adjusted(flare + 18, below, -(flare + 18), -18);
    case Overlay::none:
      break;
  }
  return {};
}

QRectF NotchContentView::overlayRect() const { return rectFor(overlayKind_, bodyRect(), overlay_); }

void NotchContentView::placeOverlays() {
  // Any recoil scale hides the live overlays; paintScaledOverlay draws renders of them instead.
  const bool scaled = scaleNow() != QSizeF(1, 1);
  const QRectF body = bodyRect();
  const auto place = [&](QWidget* widget, Overlay kind, double opacity) {
    if (widget == nullptr) return;
    widget->setGeometry(rectFor(kind, body, widget).toAlignedRect());
    // Overlays that sit on the body are also hidden while the model recoils, even at scale 1.
    widget->setVisible(!scaled && !(sitsOnBody(kind) && model_.recoil()));
    setOpacity(widget, opacity);
  };
  place(overlay_, overlayKind_, fadeProgress(overlayKind_));
  // The outgoing overlay fades by the complement of the same kind's progress.
  place(outgoing_, outgoingKind_, 1 - fadeProgress(outgoingKind_));
}

void NotchContentView::frame() {
  placeOverlays();
  update();
}

void NotchContentView::resizeEvent(QResizeEvent*) { placeOverlays(); }

void NotchContentView::showEvent(QShowEvent*) {
  // The notch never becomes the active window, and Qt shows tooltips only in
  // the active window unless the window asks for them always.
  window()->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void NotchContentView::paintScaledOverlay(QPainter& painter) {
  const QRectF body = bodyRect();
  // Each live widget is rendered into a reused image at its own rectangle. The image is drawn
  // under the painter's scale, so it squashes with the body.
  for (const auto& [widget, kind] : {std::pair{overlay_.data(), overlayKind_}, std::pair{outgoing_.data(), outgoingKind_}}) {
    if (widget == nullptr || (sitsOnBody(kind) && model_.recoil())) continue;
    const QRect area = rectFor(kind, body, widget).toAlignedRect();
    if (area.isEmpty()) continue;
    // The image is reallocated only when the size changes.
    if (overlayImage_.size() != area.size()) {
      overlayImage_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    }
    overlayImage_.fill(Qt::transparent);
    widget->render(&overlayImage_, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawImage(area.topLeft(), overlayImage_);
  }
}

void NotchContentView::paintEvent(QPaintEvent*) {
  const double opacity = opacityNow();
  // Zero opacity, as at rest in idle, paints nothing at all.
  if (opacity <= 0) {
    return;
  }
  const NotchLook shown = shownLook();
  QPainter painter(this);
  painter.setOpacity(opacity);
  const QSizeF scale = scaleNow();
  // Scales about the top centre: moves to the centre x, scales, then moves back, so y = 0 stays
  // fixed.
  painter.translate(width() / 2.0, 0);
  painter.scale(scale.width(), scale.height());
  painter.translate(-width() / 2.0, 0);
  body_.paint(painter, bodyRect(), shown.flare, shown.bottomRadius, shown.shadowOpacity);
  // Only while scaled: at scale 1 the live overlays draw themselves.
  if (scale != QSizeF(1, 1)) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintScaledOverlay(painter);
  }
}

}  // namespace velquin
