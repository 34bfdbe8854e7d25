// SPDX-License-Identifier: GPL-3.0-or-later
// Owns a LocalEventMonitor that may be let go from inside its own callback (a
// recorder that stops recording on the key it is handling, a menu that closes
// on the hot key it delivered): the monitor stops watching at once and is
// deleted when control is back in the event loop.
#pragma once

#include <memory>

#include "GlobalShortcuts/LocalEventMonitor.h"

namespace GlobalShortcuts {

struct StopThenDeleteLater {
  void operator()(LocalEventMonitor* monitor) const {
    monitor->stop();
    monitor->deleteLater();
  }
};

using ScopedEventMonitor = std::unique_ptr<LocalEventMonitor, StopThenDeleteLater>;

inline ScopedEventMonitor startEventMonitor(QSet<QEvent::Type> events,
                                            LocalEventMonitor::Callback callback) {
  ScopedEventMonitor monitor(new LocalEventMonitor(std::move(events), std::move(callback)));
  monitor->start();
  return monitor;
}

}  // namespace GlobalShortcuts
