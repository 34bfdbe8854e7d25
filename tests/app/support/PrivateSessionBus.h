// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus of the test's own: a dbus-daemon with no activatable services,
// started once per test program (stopped, its folder removed, when it ends) and named in DBUS_SESSION_BUS_ADDRESS before the
// program first reaches the session bus. Names nobody owns answer ServiceUnknown.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

#include "tests/app/support/TestDaemon.h"

namespace velquin::test {

// A session bus configuration listening in `folder`, with everything allowed and,
// when `serviceFolder` is given, the activatable services described there.
inline QString busConfiguration(const QString& folder, const QString& serviceFolder = {}) {
  return QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  %2
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
      .arg(folder, serviceFolder.isEmpty() ? QString() : "<servicedir>" + serviceFolder + "</servicedir>");
}

class PrivateSessionBus {
 public:
  // The program's bus, started on first use.
  static PrivateSessionBus& instance() {
    static PrivateSessionBus bus;
    return bus;
  }

  const QString& address() const { return address_; }

 private:
  PrivateSessionBus() {
    QFile config(folder_.filePath("session.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
      throw std::runtime_error("cannot write the bus configuration");
    }
    config.write(busConfiguration(folder_.path()).toUtf8());
    config.close();
    address_ = startDaemon(daemon_, "dbus-daemon",
                           {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }

  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

}  // namespace velquin::test
