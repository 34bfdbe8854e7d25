// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/WorkFolder.h"

#include <QDir>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/redaction/FileError.h"

namespace velquin::WorkFolder {

namespace {

constexpr std::string_view kPrefix = "Velquin-";

// The descriptors that hold the in-use locks of this process's work folders, by path.
struct HeldLocks {
  std::mutex mutex;
  // Each path maps to the descriptor that holds its shared lock, and closing that descriptor gives
  // the lock up.
  std::map<std::string, int> descriptors;
};

HeldLocks& heldLocks() {
  static HeldLocks locks;
  return locks;
}

int openFolder(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void holdInUseLock(const std::filesystem::path& folder) {
  const int descriptor = openFolder(folder);
  if (descriptor < 0) return;
  // LOCK_SH blocks while another process holds the exclusive lock during stale removal. If the
  // lock fails, the folder is still used, without a lock and without an error.
  if (::flock(descriptor, LOCK_SH) != 0) {
    ::close(descriptor);
    return;
  }
  HeldLocks& locks = heldLocks();
  const std::lock_guard<std::mutex> guard(locks.mutex);
  const auto [entry, added] = locks.descriptors.emplace(folder.string(), descriptor);
  // If the path is already held, the first descriptor keeps the lock and the new one is closed.
  if (!added) ::close(descriptor);
}

void releaseInUseLock(const std::filesystem::path& folder) noexcept {
  HeldLocks& locks = heldLocks();
  const std::lock_guard<std::mutex> guard(locks.mutex);
  const auto entry = locks.descriptors.find(folder.string());
  if (entry == locks.descriptors.end()) return;
  ::close(entry->second);
  locks.descriptors.erase(entry);
}

// Removes `folder` when no running redaction holds it; the exclusive lock taken
// here keeps it while it goes.
bool removeUnlessInUse(const std::filesystem::path& folder) noexcept {
  const int descriptor = openFolder(folder);
  if (descriptor < 0) return false;
  // LOCK_NB fails at once while any run holds its shared lock, so a folder in use is skipped
  // rather than waited for.
  const bool unused = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  if (unused) WorkFolder::remove(folder);
  ::close(descriptor);
  return unused;
}

}  // namespace

std::filesystem::path newPath() {
  // The name is "Velquin-" (8 characters) plus 36, so 44 characters, which is the form
  // isWorkFolderName accepts.
  const QString name = QString::fromLatin1(kPrefix.data(), static_cast<qsizetype>(kPrefix.size())) + QUuid::createUuid().toString(QUuid::WithoutBraces);
  return std::filesystem::path(QDir::tempPath().toStdString()) / name.toStdString();
}

void create(const std::filesystem::path& folder) {
  // mkdir fails when anything, a link included, already has the name, so an existing entry is
  // never taken over.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    throw FileError::otherFailure(errno, folder, "Couldn't create the work folder");
  }
  // mkdir's mode is filtered by the umask; the folder must be private whatever it is.
  if (::chmod(folder.c_str(), 0700) != 0) {
    const int error = errno;
    // A folder that could not be made private is deleted before throwing.
    WorkFolder::remove(folder);
    throw FileError::otherFailure(error, folder, "Couldn't create the work folder");
  }
  // The lock is taken only after the folder is private.
  holdInUseLock(folder);
}

void remove(const std::filesystem::path& folder) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  // The lock is released even if removal failed partway.
  releaseInUseLock(folder);
}

bool isWorkFolderName(const std::string& name) {
  // The length is checked first, so the 36 characters read next always exist.
  if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + 36) return false;
  const QUuid uuid = QUuid::fromString(QString::fromLatin1(name.data() + kPrefix.size(), 36));
  return !uuid.isNull();
}

int removeStaleIn(const std::filesystem::path& folder, std::time_t startedAt) noexcept {
  try {
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    // An iteration error ends the scan quietly, and the folders collected so far are still
    // handled.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      if (!isWorkFolderName(it->path().filename().string())) continue;
      struct stat status {};
      // Read without following a link: a link named like a work folder is not one.
      if (::fstatat(AT_FDCWD, it->path().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // Folders changed at or after startedAt are left alone, so the folders of the current run
      // are kept.
      if (S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && status.st_mtime < startedAt) {
        stale.push_back(it->path());
      }
    }
    int removed = 0;
    // Removal waits until the scan ends, so deleting entries does not disturb the iterator.
    for (const std::filesystem::path& path : stale) removed += removeUnlessInUse(path) ? 1 : 0;
    return removed;
  } catch (...) {
    return 0;
  }
}

int removeStale(std::time_t startedAt) noexcept {
  try {
    return removeStaleIn(std::filesystem::path(QDir::tempPath().toStdString()), startedAt);
  } catch (...) {
    return 0;
  }
}

}  // namespace velquin::WorkFolder
