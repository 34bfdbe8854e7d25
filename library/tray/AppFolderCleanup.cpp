// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/AppFolderCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace velquin::AppFolderCleanup {
namespace {

// Absolute, lexically normal, symbolic links resolved as far as the path exists,
// without trailing separators. Falls back to the lexical form when resolution fails
// (a link loop, an unreadable folder on the way).
std::string resolvedPath(const std::filesystem::path& path) {
  std::error_code error;
  // When absolute() fails, the path is kept as given.
  std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  std::filesystem::path normal = absolute.lexically_normal();
  // weakly_canonical resolves links in the existing leading part and appends the rest lexically.
  // On failure the lexical form is used.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(normal, error);
  std::string text = (error ? normal : resolved).string();
  // Trailing separators are dropped but a lone "/" is kept, so the root stays "/".
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

Date dateOf(const statx_timestamp& stamp) {
  // Whole seconds plus nanoseconds: tv_sec 100 and tv_nsec 500000000 give 100.5 seconds.
  return Date(Seconds(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec * 1e-9));
}

// The creation date of a regular file named `name` in the open folder `directory`
// (never following a symbolic link); nothing for anything else.
std::optional<Date> regularFileCreationDate(int directory, const char* name) {
  struct statx status {};
  // The kernel may fill fewer fields than asked, so each field is checked in stx_mask before use.
  const unsigned int wanted = STATX_TYPE | STATX_BTIME | STATX_MTIME;
  // AT_SYMLINK_NOFOLLOW makes a link report itself, so it fails the regular-file test below.
  // AT_NO_AUTOMOUNT keeps the lookup from triggering an automount.
  if (::statx(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &status) != 0) {
    return std::nullopt;
  }
  if ((status.stx_mask & STATX_TYPE) == 0 || !S_ISREG(status.stx_mode)) {
    return std::nullopt;
  }
  // Birth time is preferred. Modification time stands in where the file system does not report a
  // birth time.
  if ((status.stx_mask & STATX_BTIME) != 0) {
    return dateOf(status.stx_btime);
  }
  if ((status.stx_mask & STATX_MTIME) != 0) {
    return dateOf(status.stx_mtime);
  }
  return std::nullopt;
}

struct DirectoryCloser {
  // closedir also closes the descriptor that fdopendir took over.
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::string prefix = resolvedPath(folder);
  // A root folder already ends in '/', so it is not given a second one.
  if (prefix.empty() || prefix.back() != '/') {
    prefix.push_back('/');
  }
  const std::string candidate = resolvedPath(file);
  // The strict size test keeps the folder itself out. Folder /a/R gives prefix /a/R/, so /a/R/x is
  // inside, while /a/R and /a/R2/x are not.
  return candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> staleNames(int directory, Date now, double olderThan) {
  std::vector<std::string> stale;
  // The listing reads its own descriptor, so the caller's stays open and unmoved.
  const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return stale;
  }
  std::unique_ptr<DIR, DirectoryCloser> entries(::fdopendir(listed));
  // fdopendir did not take ownership of the descriptor, so it is closed here.
  if (!entries) {
    ::close(listed);
    return stale;
  }
  while (const dirent* item = ::readdir(entries.get())) {
    // The listing's own "." and ".." entries are never candidates.
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) {
      continue;
    }
    // Each name is looked up relative to the caller's open folder, not by a path string.
    const std::optional<Date> created = regularFileCreationDate(directory, item->d_name);
    if (!created) {
      continue;
    }
    const double age = (now - *created).count();
    // Take olderThan 3600: a file made 7200 seconds before now is listed. A file dated 10 seconds
    // after now is never listed, whatever olderThan is.
    if (age >= 0 && age >= olderThan) {
      stale.emplace_back(item->d_name);
    }
  }
  return stale;
}

std::vector<std::filesystem::path> staleFiles(const std::filesystem::path& folder, Date now,
                                              double olderThan) {
  std::vector<std::filesystem::path> stale;
  // Unlike openRealFolder, this open follows a link at the folder path itself.
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    return stale;
  }
  for (const std::string& name : staleNames(directory, now, olderThan)) {
    stale.push_back(folder / name);
  }
  ::close(directory);
  return stale;
}

OpenedFolder openRealFolder(const std::filesystem::path& base, const std::vector<std::string>& inside) {
  OpenedFolder result;
  // The base is opened with links followed; only the names below it are opened with O_NOFOLLOW.
  int current = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::filesystem::path walked = base;
  for (const std::string& name : inside) {
    // A missing or unreadable folder returns descriptor -1 and no linked part.
    if (current < 0) {
      return result;
    }
    walked /= name;
    const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno is saved at once because fstatat and close below may overwrite it.
    const int openError = errno;
    struct stat status {};
    // An open refused with ELOOP or ENOTDIR counts as a link only if fstatat, not following links,
    // confirms it. A plain missing folder is not reported as a link.
    const bool isLink = next < 0 && (openError == ELOOP || openError == ENOTDIR) &&
                        ::fstatat(current, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(status.st_mode);
    ::close(current);
    if (isLink) {
      result.linkedPart = walked;
      return result;
    }
    // A failed open that was not a link carries -1 either into the next pass, which returns, or
    // out as the result.
    current = next;
  }
  result.descriptor = current;
  return result;
}

std::optional<std::filesystem::path> linkedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path normal = std::filesystem::absolute(folder, error).lexically_normal();
  // A trailing separator leaves an empty filename. /d/Velquin/Redacted/ becomes
  // /d/Velquin/Redacted, so the parent checked is Velquin.
  if (!normal.has_filename() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  for (const std::filesystem::path& part : {normal.parent_path(), normal}) {
    // symlink_status does not follow the link. A missing part reports no link, and the error is
    // not acted on.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(part, error))) {
      return part;
    }
  }
  return std::nullopt;
}

}  // namespace velquin::AppFolderCleanup
