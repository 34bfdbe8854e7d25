// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/LocalEventMonitor.h"

#include <QCoreApplication>

#include <utility>

namespace GlobalShortcuts {

LocalEventMonitor::LocalEventMonitor(QSet<QEvent::Type> events, Callback callback)
    : events_(std::move(events)), callback_(std::move(callback)) {}

LocalEventMonitor::~LocalEventMonitor() { stop(); }

// Does nothing when there is no application or the filter is already installed; returns *this so
// that start() can follow construction.
LocalEventMonitor& LocalEventMonitor::start() {
  if (QCoreApplication* application = QCoreApplication::instance(); application && !active_) {
    application->installEventFilter(this);
    active_ = true;
  }
  return *this;
}

// Can be called more than once; the destructor calls it as well.
void LocalEventMonitor::stop() {
  if (!active_) return;
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
  active_ = false;
}

// Event types outside the set pass untouched. Returning true makes Qt stop the event before it
// reaches its receiver.
bool LocalEventMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (!events_.contains(event->type())) return false;
  return callback_(watched, event) == Verdict::swallow;
}

}  // namespace GlobalShortcuts
