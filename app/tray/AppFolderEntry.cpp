// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/AppFolderEntry.h"

#include <system_error>

#include "library/tray/AppFolderCleanup.h"

namespace velquin {
namespace {

std::filesystem::path resolvedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path normal = std::filesystem::absolute(folder, error).lexically_normal();
  // A trailing separator leaves an empty filename. Dropping it makes "/a/b/" and "/a/b" compare
  // equal, while the root itself has no parent to drop to and is kept.
  if (!normal.has_filename() && normal != normal.root_path()) {
    normal = normal.parent_path();  // "/a/b/" names the folder "/a/b"
  }
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(normal, error);
  // When resolving symbolic links fails, the lexical form is compared instead.
  return error ? normal : resolved;
}

}  // namespace

bool entryLiesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path normal = std::filesystem::absolute(file, error).lexically_normal();
  // A path ending in a separator names no entry, and a folder reached through a link holds
  // nothing, so both are refused.
  if (error || !normal.has_filename() || AppFolderCleanup::linkedFolder(folder)) {
    return false;
  }
  // Only the parent is resolved, so a symbolic link named by `file` is judged by where it sits,
  // not where it points.
  const std::filesystem::path holder = resolvedFolder(normal.parent_path());
  return holder == resolvedFolder(folder) || AppFolderCleanup::isInside(holder, folder);
}

}  // namespace velquin
