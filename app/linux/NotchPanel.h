// SPDX-License-Identifier: GPL-3.0-or-later
// One zone's window on an X11 desktop: a frameless, always-on-top, override-redirect
// top level that never takes the input focus, painting the zone's drop catcher and
// holding the zone's NotchContentView as its only child, filling it.
//
// applyFrame() places the window at the frame (design y-up) and repaints the
// catcher: black, with the shape's radius on all four corners or the bottom two,
// at the catcher opacity (1 or a near-invisible 0.02; never animated). The X input
// region (XShape) is the model's PanelInputRegion, redone on every frame and every
// phase change, so clicks on the transparent margins reach the windows below.
//
// Without a compositing manager (no owner of _NET_WM_CM_S<screen>) translucent
// pixels would show black: the window's bounding shape is then the input region
// too, and a resting panel (idle phase) whose catcher opacity is below 1 stays
// unmapped however often it is ordered front, so the resting look stays
// invisible. While it is ordered front, an input-only window (X11PanelStandIn)
// covers its input region instead and hands hover and left presses to onHover
// and onMouseDown as the panel would; once the phase leaves idle the panel is
// mapped again; when a compositing manager starts or stops while the panel is
// ordered front, this is decided again at once (a resting panel never stays as a
// black bar). orderFront() shows and raises the window every time. Whenever
// another program maps an ordinary top-level window, the panel (and the
// input-only window) are raised above it, without taking the focus.
//
// Drags: enter and move are refused for this program's own drags, drags without
// a pure file list (NotchDropView) and when shouldAccept answers false; an
// accepted enter calls onEnter, a leave onExit; a drop hands the file URLs to
// onDrop and is accepted as a copy when onDrop takes it; any other drop answers
// the drag source with no action (Qt::IgnoreAction). A left press anywhere in
// the window asks onMouseDown before any child sees it and goes no further when it
// answers true; other buttons reach the children. The pointer entering and leaving
// the window calls onHover. After close() the window is hidden and no callback
// runs again. GUI thread only.
//
// Focus: while the content view shows the review, the panel borrows the keyboard
// focus (takeKeyboardFocus) so that the review's Escape and Return arrive, and
// gives it back to the window that had it when the review leaves
// (returnKeyboardFocus); in no other phase does it take the focus. Tooltips show
// although the panel is never the active window.
#pragma once

#include <QRectF>
#include <QWidget>

#include <vector>

#include "app/notch/PanelPort.h"
#include "app/linux/KeyboardFocusLoan.h"
#include "app/linux/X11PanelStandIn.h"

namespace velquin {

class MotionPreference;
class NotchContentView;
class NotchModel;

class NotchPanel final : public QWidget, public PanelPort {
 public:
  NotchPanel(NotchModel& model, const MotionPreference& motion);
  ~NotchPanel() override;

  void applyFrame(const ScreenRect& frame, const CatcherShape& catcher) override;
  void setCatcherOpacity(double opacity) override;
  void orderFront() override;
  void orderOut() override;
  void close() override;

  void takeKeyboardFocus();
  void returnKeyboardFocus();

  NotchContentView& content() { return *content_; }
  double catcherOpacity() const { return catcherOpacity_; }
  // The input region last given to the X server, in window coordinates.
  const std::vector<QRectF>& inputRegion() const { return inputRegion_; }
  // Whether a compositing manager runs on the panel's X screen now.
  bool hasCompositor() const;
  // Whether the input-only window stands in for the unmapped resting panel.
  bool hasInputStandIn() const { return standIn_.isStanding(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void updateShape();
  void updateMapping();
  bool restsUnseen() const;
  std::vector<QRect> inputRegionOnScreen() const;

  NotchModel& model_;
  NotchContentView* content_;
  ScreenRect frame_;
  CatcherShape catcher_;
  double catcherOpacity_ = 1;
  bool ordered_ = false;
  bool closed_ = false;
  std::vector<QRectF> inputRegion_;
  KeyboardFocusLoan focusLoan_;
  X11PanelStandIn standIn_;
};

}  // namespace velquin
