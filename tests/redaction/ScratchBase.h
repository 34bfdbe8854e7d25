// SPDX-License-Identifier: GPL-3.0-or-later
// Where tests that place copies make their folders: somewhere outside every transient
// folder, so that "next to the original" and "a normal folder" mean what they say
// wherever the project was cloned. That is `name` in the build tree, or in
// ~/.velquin-test-scratch when the build tree itself lies in a temporary or cache
// folder. The folder is created.
#pragma once

#include <QDir>

#include <filesystem>
#include <string>

#include "library/redaction/OutputLocation.h"

namespace velquin::testing {

inline std::filesystem::path nonTransientScratchBase(const std::string& name) {
  const std::filesystem::path home = QDir::homePath().toStdString();
  std::filesystem::path base = std::filesystem::path(VELQUIN_BUILD_DIR) / name;
  std::filesystem::create_directories(base);
  if (OutputLocation::isTransientFolder(base, home)) {
    base = home / ".velquin-test-scratch" / name;
    std::filesystem::create_directories(base);
  }
  return base;
}

}  // namespace velquin::testing
