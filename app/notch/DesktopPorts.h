// SPDX-License-Identifier: GPL-3.0-or-later
// The small desktop facilities a notch zone reaches: the pointer's location (design
// y-up screen coordinates), the system beep, and the watcher of file drags anywhere
// on screen.
//
// GUI thread only. DragWatching calls onChange with true when a file drag starts
// and false when it ends; stop() ends a drag in progress (onChange(false)) before it
// returns.
#pragma once

#include <functional>

#include "app/notch/DesignCoordinates.h"

namespace velquin {

class PointerPort {
 public:
  virtual ~PointerPort() = default;
  virtual ScreenPoint location() const = 0;
};

class Beep {
 public:
  virtual ~Beep() = default;
  virtual void beep() = 0;
};

class DragWatching {
 public:
  virtual ~DragWatching() = default;
  virtual void start() = 0;
  virtual void stop() = 0;

  std::function<void(bool)> onChange;
};

}  // namespace velquin
