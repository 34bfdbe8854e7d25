// SPDX-License-Identifier: GPL-3.0-or-later
// One zone's window, as the zone's controller drives it.
//
// GUI thread only. applyFrame() moves the panel to `frame` (design y-up screen
// coordinates) and then gives its catcher the frame, corner radius and rounded
// corners of `catcher`; it changes neither the catcher's opacity nor the window
// order. orderFront() raises the panel without activating the program. After
// close() the panel is gone for good.
//
// The callbacks are installed by the zone's controller, each holding it weakly:
// onEnter/onExit for an acceptable file drag entering and leaving, onDrop with the
// dropped file URLs (true: taken), shouldAccept asked before accepting a drag (unset
// means accept), onHover with the pointer entering (true) or leaving, onMouseDown
// for a left press (true: handled, it goes no further).
#pragma once

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

#include "library/notch/ScreenRect.h"

namespace velquin {

class NotchModel;

struct CatcherShape {
  enum class Corners { all, bottom };

  ScreenRect frame;  // in the panel's own y-up coordinates
  double cornerRadius = 0;
  Corners corners = Corners::all;

  friend bool operator==(const CatcherShape&, const CatcherShape&) = default;
};

class PanelPort {
 public:
  virtual ~PanelPort() = default;

  virtual void applyFrame(const ScreenRect& frame, const CatcherShape& catcher) = 0;
  virtual void setCatcherOpacity(double opacity) = 0;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  virtual void close() = 0;

  std::function<void()> onEnter;
  std::function<void()> onExit;
  std::function<bool(const QList<QUrl>&)> onDrop;
  std::function<bool()> shouldAccept;
  std::function<void(bool)> onHover;
  std::function<bool()> onMouseDown;
};

// Makes the panel of a new zone, showing that zone's model; the initial frame is
// the zone's rectangle.
using PanelFactory = std::function<std::unique_ptr<PanelPort>(NotchModel& model)>;

}  // namespace velquin
