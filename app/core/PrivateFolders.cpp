// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/PrivateFolders.h"

#include <QDir>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velquin::PrivateFolders {
namespace {

// Owner read, write and search only; new folders are created with this mode and existing ones must
// show exactly this mode.
constexpr mode_t kPrivateMode = 0700;

// Masks with 07777 rather than 0777, so a set-id or sticky bit fails the check. For example, 01700
// is not 0700.
bool isPrivateDirectory(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 07777) == kPrivateMode;
}

std::filesystem::path baseLocation() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative XDG_RUNTIME_DIR falls through to the temporary folder.
  if (runtime && runtime[0] == '/') {
    struct stat info {};
    // stat follows a link here, but the "velquin" folder made inside it is checked by base() with
    // lstat.
    if (::stat(runtime, &info) == 0 && isPrivateDirectory(info)) {
      return std::filesystem::path(runtime) / "velquin";
    }
  }
  const std::string temp = QDir::tempPath().toStdString();
  // The uid in the name keeps users of a shared temporary folder apart; uid 1000 gives
  // "velquin-1000".
  return std::filesystem::path(temp) / ("velquin-" + std::to_string(::getuid()));
}

}  // namespace

std::filesystem::path base() {
  const std::filesystem::path folder = baseLocation();
  // mkdir failing with EEXIST is accepted, and the existing entry is then held to the same lstat
  // check below. A wrong mode is rejected, never repaired.
  if (::mkdir(folder.c_str(), kPrivateMode) == 0) {
    // The process umask may have taken bits away; the folder is new and ours.
    if (::chmod(folder.c_str(), kPrivateMode) != 0) throw PrivateFolderError();
  } else if (errno != EEXIST) {
    throw PrivateFolderError();
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !isPrivateDirectory(info)) {
    throw PrivateFolderError();
  }
  return folder;
}

std::filesystem::path makeClipboardFolder() {
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const std::filesystem::path folder =
      base() / (std::string(clipboardPrefix) + uuid.toStdString());
  // Unlike base(), an existing entry is not tolerated, so a name collision throws instead of
  // reusing someone's folder. The chmod below undoes the umask.
  if (::mkdir(folder.c_str(), kPrivateMode) != 0) throw PrivateFolderError();
  if (::chmod(folder.c_str(), kPrivateMode) != 0) throw PrivateFolderError();
  return folder;
}

bool isOwnedFolder(const std::filesystem::path& path) {
  struct stat info {};
  // This checks less than isPrivateDirectory: a real directory owned by this user passes whatever
  // its mode.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid();
}

bool removeOwnedFolder(const std::filesystem::path& path) {
  // A missing path fails isOwnedFolder, so this returns false.
  if (!isOwnedFolder(path)) return false;
  std::error_code error;
  // The error_code overload never throws; any failure part way leaves some contents behind and
  // returns false.
  std::filesystem::remove_all(path, error);
  return !error;
}

}  // namespace velquin::PrivateFolders
