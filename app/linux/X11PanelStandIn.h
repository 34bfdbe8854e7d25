// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps a notch panel reachable on any X server, on a private X connection:
// an input-only window that stands in for the panel while it cannot be shown,
// and a watch that keeps the panel's windows above ordinary windows.
//
// standAt(rects) places an input-only, override-redirect window (nothing drawn,
// so nothing shows with or without a compositor) over the rectangles (root
// coordinates, device pixels), takes the pointer's entering and leaving
// (onHover) and left presses (onPress) there, maps it and raises it; release()
// unmaps it, and no callback runs for what the server reported before. A second
// standAt() moves it.
//
// keepAbove(window) names the panel's window. Whenever another client maps an
// ordinary (not override-redirect) top-level window, the panel's window and the
// stand-in are raised above it: configure requests only, so the keyboard focus
// stays where it is. The program's own windows (ids of Qt's connection) never
// cause a raise, so its menus and tooltips keep their place. Without a window
// manager a client may also raise a mapped window over the panel: after another
// client's ordinary top-level window is restacked (ConfigureNotify), the stacking
// order is read, and the panel and stand-in are raised again when a viewable
// ordinary window of another client lies above either of them. That look runs at
// most once every restackCheckMs, so a program that keeps its own window on top
// the same way meets a few raises a second, not a raise fight.
//
// onCompositorChange runs whenever the compositing manager of screen 0 starts or
// stops (the owner of _NET_WM_CM_S0 changes, its window is destroyed or its
// client goes away; watched with XFixes), so a panel drawn translucent can stop
// showing black where the compositor used to blend it.
//
// Without an X display nothing happens and isAvailable() is false. GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/linux/XcbConnection.h"

namespace velquin {

class X11PanelStandIn final : public QObject {
 public:
  static constexpr int restackCheckMs = 250;

  explicit X11PanelStandIn(QObject* parent = nullptr);
  ~X11PanelStandIn() override;

  bool isAvailable() const { return window_ != XCB_WINDOW_NONE; }
  bool isStanding() const { return standing_; }

  void standAt(const std::vector<QRect>& rects);
  void release();
  void keepAbove(xcb_window_t window);

  std::function<void(bool)> onHover;
  std::function<void()> onPress;
  std::function<void()> onCompositorChange;

 private:
  void readEvents();
  void raise();
  void checkRestackSoon();
  bool coveredByOtherWindow() const;
  // Whether `window`, reported on `parent`, is another client's ordinary
  // (not override-redirect) top-level window.
  bool othersOrdinaryTopLevel(xcb_window_t parent, xcb_window_t window, bool overrideRedirect) const;

  XcbConnection x_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_window_t kept_ = XCB_WINDOW_NONE;
  bool standing_ = false;
  std::uint8_t xfixesEvent_ = 0;  // XFixes' first event code; 0 without XFixes
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer restackCheck_;
  QElapsedTimer sinceRestackCheck_;
};

}  // namespace velquin
