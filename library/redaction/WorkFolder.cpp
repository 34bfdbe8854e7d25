// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/WorkFolder.h"

#include <QDir>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "library/redaction/FileError.h"

namespace velquin::WorkFolder {

std::filesystem::path newPath() {
  const QString name = "Velquin-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  return std::filesystem::path(QDir::tempPath().toStdString()) / name.toStdString();
}

void create(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0) {
    throw FileError::otherFailure(errno, folder, "Couldn't create the work folder");
  }
  // mkdir's mode is filtered by the umask; the folder must be private whatever it is.
  if (::chmod(folder.c_str(), 0700) != 0) {
    const int error = errno;
    WorkFolder::remove(folder);
    throw FileError::otherFailure(error, folder, "Couldn't create the work folder");
  }
}

void remove(const std::filesystem::path& folder) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace velquin::WorkFolder
