// SPDX-License-Identifier: GPL-3.0-or-later
// A private temporary base of its own for one test: the process temporary folder
// points into a fresh temporary directory and $XDG_RUNTIME_DIR is unset, so the
// base is "<root>/velquin-<uid>".
#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/CoreTestSupport.h"

namespace velquin::test {

class PrivateBaseFixture {
 public:
  PrivateBaseFixture()
      : root_(),
        tmp_("TMPDIR", root_.path().toLocal8Bit().constData()),
        runtime_("XDG_RUNTIME_DIR", nullptr) {}

  std::filesystem::path root() const { return root_.path().toStdString(); }
  std::filesystem::path expectedBase() const {
    return root() / ("velquin-" + std::to_string(::getuid()));
  }

 private:
  QTemporaryDir root_;
  ScopedEnvironment tmp_;
  ScopedEnvironment runtime_;
};

}  // namespace velquin::test
