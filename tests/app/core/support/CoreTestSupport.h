// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the shell core's tests: one QCoreApplication for the whole program
// (no platform plugin, no display), a way to let finished worker jobs resume their
// tasks, and a file's mode bits.
#pragma once

#include <QCoreApplication>
#include <QThreadPool>

#include <filesystem>
#include <sys/stat.h>

#include "tests/app/support/QtTestApplication.h"
#include "tests/support/ScopedEnvironment.h"

namespace velquin::test {

inline void ensureCoreApplication() { ensureApplication<QCoreApplication>(); }

// Waits for every job of `pool`, then delivers the queued resumptions they posted.
inline void finishWorkerJobs(QThreadPool& pool) {
  pool.waitForDone();
  QCoreApplication::sendPostedEvents();
}

// The mode bits (permissions, set-id and sticky) of `path` itself, not following a link.
inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return static_cast<mode_t>(-1);
  return info.st_mode & 07777;
}

}  // namespace velquin::test
