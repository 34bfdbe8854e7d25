// SPDX-License-Identifier: GPL-3.0-or-later
// Folders for tests that place copies: a private scratch folder that is not a
// transient folder (so "next to the original" really is next to it), with a
// private temporary folder inside it that the test uses as $TMPDIR.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/redaction/ScratchBase.h"

namespace velquin::testing {

class ScratchFolders {
 public:
  ScratchFolders() {
    const QString base = QString::fromStdString(nonTransientScratchBase("e2e-scratch").string());
    root_ = std::make_unique<QTemporaryDir>(base + "/run-XXXXXX");
    QDir(root_->path()).mkpath("tmp");
    QDir(root_->path()).mkpath("originals");
    QDir(root_->path()).mkpath("destination");
    QDir(root_->path()).mkpath("fallback");
  }

  QString root() const { return root_->path(); }
  QString tmp() const { return root() + "/tmp"; }
  QString originals() const { return root() + "/originals"; }
  QString destination() const { return root() + "/destination"; }
  QString fallback() const { return root() + "/fallback"; }
  QString original(const QString& name) const { return originals() + "/" + name; }

 private:
  std::unique_ptr<QTemporaryDir> root_;
};

// Points $TMPDIR (and so QDir::tempPath()) at `folder` while alive.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const QString& folder) {
    if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
    hadPrevious_ = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", folder.toLocal8Bit().constData(), 1);
  }
  ~TemporaryFolderOverride() {
    if (hadPrevious_) {
      ::setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace velquin::testing
