// SPDX-License-Identifier: GPL-3.0-or-later
// A process-wide application object for the desktop tests (a QGuiApplication, or
// the type asked for, such as a QCoreApplication for code without a display), and
// an event loop that runs until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

namespace velquin::test {

// Made once and kept for the whole test program.
template <typename Application>
void ensureApplication() {
  static int argc = 1;
  static char name[] = "velquin-tests";
  static char* argv[] = {name, nullptr};
  static Application* application =
      QCoreApplication::instance() == nullptr ? new Application(argc, argv) : nullptr;
  (void)application;
}

inline void ensureGuiApplication() { ensureApplication<QGuiApplication>(); }

// Processes events until `done` holds or `limit` milliseconds have passed; true
// when `done` holds. The limit is a generous safety net, never the expected wait.
// The loop sleeps between events; a 20 ms tick wakes it to look again at
// conditions that no event announces (a file another process writes).
inline bool runEventsUntil(const std::function<bool()>& done, int limit = 20000) {
  QDeadlineTimer deadline(limit);
  QTimer tick;
  tick.start(20);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace velquin::test
