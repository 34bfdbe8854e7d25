// SPDX-License-Identifier: GPL-3.0-or-later
// Whether this program's banners can be shown: the notification permission as
// far as a Linux desktop has one.
//
// A notification server shows every program's banners; there is no per-program
// consent. So the permission is authorized when org.freedesktop.Notifications
// has an owner on the bus, or is activatable there (a .service file names it;
// asking starts nothing), and notDetermined otherwise: without a bus, on a D-Bus
// error or time-out. It is never denied. Both questions go to the bus daemon
// asynchronously, on the connection given (the session bus the notifier posts
// on), so a hung bus never blocks the caller. The answer comes once, on the GUI
// thread, never inside the call. Usable as DBusNotifier's authorization probe.
#pragma once

#include <QDBusConnection>

#include <functional>

#include "app/core/Notifier.h"

namespace velquin {

class NotificationPermissionProbe {
 public:
  using Status = Notifier::AuthorizationStatus;

  static constexpr int timeoutMilliseconds = 5000;

  explicit NotificationPermissionProbe(QDBusConnection bus = QDBusConnection::sessionBus())
      : bus_(std::move(bus)) {}

  void operator()(std::function<void(Status)> done) const;

 private:
  QDBusConnection bus_;
};

}  // namespace velquin
