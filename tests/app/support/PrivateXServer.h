// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of the test program's own: Xvfb picks a free display number itself
// (-displayfd), so test programs running side by side never collide. instance()
// starts it once and points DISPLAY at it with the xcb platform; call it before
// the application object is made. The server never resets when its last client
// leaves (-noreset), so a client connecting just then is not refused.
#pragma once

#include <QProcess>
#include <QString>

#include "tests/app/support/TestDaemon.h"

namespace velquin::test {

class PrivateXServer {
 public:
  static PrivateXServer& instance() {
    static PrivateXServer server;
    return server;
  }

  const QString& display() const { return display_; }

 private:
  PrivateXServer() {
    display_ = ":" + startDaemon(server_, "Xvfb",
                                 {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"});
    qputenv("DISPLAY", display_.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
  }

  QProcess server_;
  QString display_;
};

}  // namespace velquin::test

// Read by AddressSanitizer at start-up (ASAN_OPTIONS, which names no suppressions
// file, keeps it): the X libraries' own faults are not this program's. Defined
// here, so include this header in one source file of a program only.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "suppressions=" VELQUIN_FIXTURES "/../sanitizer/x11.supp";
}
