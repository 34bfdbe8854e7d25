// SPDX-License-Identifier: GPL-3.0-or-later
// A settings store of its own for one test, in a fresh temporary folder.
#pragma once

#include <QTemporaryDir>

#include <filesystem>

#include "app/core/SettingsStore.h"

namespace velquin::test {

class TemporarySettings {
 public:
  TemporarySettings() : store_(std::filesystem::path(dir_.path().toStdString()) / "settings.json") {}

  SettingsStore& store() { return store_; }
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  SettingsStore store_;
};

}  // namespace velquin::test
