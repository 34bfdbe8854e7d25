// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop side of the notch zones, owned as one object for the whole run: the
// displays, the watcher of file drags, the panel windows, the pointer and the
// beep. GUI thread only.
#pragma once

#include "app/notch/DesktopPorts.h"
#include "app/notch/PanelPort.h"
#include "app/notch/ScreensPort.h"

namespace velquin {

class NotchDesktop {
 public:
  virtual ~NotchDesktop() = default;
  virtual ScreensPort& screens() = 0;
  virtual DragWatching& dragWatching() = 0;
  virtual PanelFactory panelFactory() = 0;
  virtual PointerPort& pointer() = 0;
  virtual Beep& beep() = 0;
};

}  // namespace velquin
