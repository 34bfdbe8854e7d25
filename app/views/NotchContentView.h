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
//
// On the body lies the phase's overlay, a child widget that follows the body's
// animated size and the shake: the status row (hovering, rejected, working,
// failed), the offer card or the pile card at the bottom centre, padded by flare +
// 20 at the sides and 22 below, hidden while the model recoils; the ears (peek,
// collecting) padded by the flare; the tray (top inset zone height + 10, sides
// flare + 18, bottom 16, with the drag source on) or, while the model holds one,
// the review (bottom 18). The incoming overlay fades in and the outgoing one out,
// ignoring the mouse, with the phase change's curve (ears and tray: 0.12 s
// ease-out). Card answers go to the model's onOfferChoice and onPileChoice, the
// tray's drag-out to isDraggingOut.
//
// While the model recoils the body squashes to 1.07 x 0.8 about its top centre
// (0.13 s ease-in; back on a 0.3 s / 0.5 spring). The live overlay is hidden while
// the scale differs from 1 and drawn instead from a render of it, scaled with the
// body. The view never takes the keyboard focus itself (onReviewFocus lets the
// panel lend it to the review); its accessible name joins its overlay's names.
#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "app/views/NotchBodyPainter.h"
#include "app/views/NotchLook.h"

namespace velquin {

class MotionPreference;
class NotchModel;
class Pile;
class StatusRow;
class Tray;
struct TrayViewServices;

// The shared models the overlays read and the services of the hosted tray.
struct NotchContentSources {
  Pile& pile;
  Tray& tray;
  std::function<TrayViewServices()> trayServices;
};

// The program's pile and tray and the desktop's services.
NotchContentSources defaultNotchContentSources();

class NotchContentView : public QWidget {
  Q_OBJECT

 public:
  NotchContentView(NotchModel& model, const MotionPreference& motion, QWidget* parent = nullptr);
  NotchContentView(NotchModel& model, const MotionPreference& motion, NotchContentSources sources,
                   QWidget* parent = nullptr);

  enum class Overlay { none, status, offer, pile, peek, pileEars, tray, review };
  Overlay overlayKind() const { return overlayKind_; }
  // The phase's overlay widget, and the one fading out; either may be null.
  QWidget* overlay() const { return overlay_; }
  QWidget* outgoingOverlay() const { return outgoing_; }
  // The rectangle the current overlay takes now, in the widget's coordinates.
  QRectF overlayRect() const;
  // The body's scale now: (1, 1) at rest, (1.07, 0.8) fully recoiled.
  QSizeF scaleNow() const;

  // The body's measures as drawn now, mid-animation included.
  NotchLook shownLook() const;
  // The body's rectangle in the widget's coordinates as drawn now, shake included.
  QRectF bodyRect() const;
  double shakeOffsetNow() const;
  // The whole body's opacity now: 0 in idle, 1 otherwise, faded with the morph.
  double opacityNow() const;

  // Told true when the review appears and false when it leaves: while it is shown
  // the panel holds the keyboard focus (the review's Escape and Return need it),
  // in no other phase. The view itself never asks for the focus.
  std::function<void(bool reviewShown)> onReviewFocus;

  // The running animations, for stepping them frame by frame.
  QVariantAnimation& phaseAnimation() { return morph_; }
  QVariantAnimation& shakeAnimation() { return shake_; }
  QVariantAnimation& recoilAnimation() { return recoil_; }
  QVariantAnimation& fadeAnimation() { return fade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void startMorph();
  void startShake();
  void startRecoil();
  double morphProgress() const;
  double recoilNow() const;
  double fadeProgress(Overlay kind) const;

  static Overlay overlayFor(const NotchModel& model);
  void replaceOverlay();
  QWidget* makeOverlay(Overlay kind);
  void refreshStatus();
  void frame();
  QRectF rectFor(Overlay kind, const QRectF& body, const QWidget* widget) const;
  void placeOverlays();
  void finishFade();
  void updateAccessibleName();
  void paintScaledOverlay(QPainter& painter);

  NotchModel& model_;
  const MotionPreference& motion_;
  NotchContentSources sources_;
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
  QVariantAnimation recoil_;
  QVariantAnimation fade_;
  double recoilFrom_ = 0;
  double recoilTo_ = 0;
  Overlay overlayKind_ = Overlay::none;
  Overlay outgoingKind_ = Overlay::none;
  QPointer<QWidget> overlay_;
  QPointer<QWidget> outgoing_;
  QImage overlayImage_;
};

}  // namespace velquin
