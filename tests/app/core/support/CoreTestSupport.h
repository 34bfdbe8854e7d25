// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the shell core's tests: one QCoreApplication for the whole program
// (no platform plugin, no display), environment variables set for one test, and a
// way to let finished worker jobs resume their tasks.
#pragma once

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <optional>
#include <string>

namespace velquin::test {

inline void ensureCoreApplication() {
  static int argc = 1;
  static char name[] = "velquin-core-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application =
      QCoreApplication::instance() == nullptr ? new QCoreApplication(argc, argv) : nullptr;
  (void)application;
}

// Waits for every job of `pool`, then delivers the queued resumptions they posted.
inline void finishWorkerJobs(QThreadPool& pool) {
  pool.waitForDone();
  QCoreApplication::sendPostedEvents();
}

// Sets (or, with nothing, unsets) one environment variable until destroyed.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace velquin::test
