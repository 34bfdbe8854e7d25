// SPDX-License-Identifier: GPL-3.0-or-later
// The real desktop behind the notch controller on X11: the displays, the pointer,
// the beep, the watcher of file drags anywhere on screen, and a factory of notch
// panels (NotchPanel windows showing the zone's model with the given motion
// preference).
//
// Made once by the start-up code after the QApplication, and kept until the notch
// controller is gone (the controller holds references to its parts). Without an
// X11 display the drag watcher never reports a drag. GUI thread only.
#pragma once

#include "app/notch/PanelPort.h"
#include "app/linux/DragWatcher.h"
#include "app/linux/QtPointerAndBeep.h"
#include "app/linux/QtScreens.h"
#include "app/linux/X11DragEventSource.h"

namespace velquin {

class MotionPreference;

class NotchDesktop {
 public:
  NotchDesktop(Scheduler& scheduler, const MotionPreference& motion);

  ScreensPort& screens() { return screens_; }
  PointerPort& pointer() { return pointer_; }
  Beep& beep() { return beep_; }
  DragWatching& dragWatching() { return dragWatcher_; }
  PanelFactory panelFactory() const;

 private:
  const MotionPreference& motion_;
  QtScreens screens_;
  QtPointer pointer_;
  QtBeep beep_;
  X11DragEventSource dragSource_;
  DragWatcher dragWatcher_;
};

}  // namespace velquin
