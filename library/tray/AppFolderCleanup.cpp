// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/AppFolderCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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
  std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  std::filesystem::path normal = absolute.lexically_normal();
  std::filesystem::path resolved = std::filesystem::weakly_canonical(normal, error);
  std::string text = (error ? normal : resolved).string();
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

Date dateOf(const statx_timestamp& stamp) {
  return Date(Seconds(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec * 1e-9));
}

// The creation date of a regular file named `name` in the open folder `directory`
// (never following a symbolic link); nothing for anything else.
std::optional<Date> regularFileCreationDate(int directory, const char* name) {
  struct statx status {};
  const unsigned int wanted = STATX_TYPE | STATX_BTIME | STATX_MTIME;
  if (::statx(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &status) != 0) {
    return std::nullopt;
  }
  if ((status.stx_mask & STATX_TYPE) == 0 || !S_ISREG(status.stx_mode)) {
    return std::nullopt;
  }
  if ((status.stx_mask & STATX_BTIME) != 0) {
    return dateOf(status.stx_btime);
  }
  if ((status.stx_mask & STATX_MTIME) != 0) {
    return dateOf(status.stx_mtime);
  }
  return std::nullopt;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::string prefix = resolvedPath(folder);
  if (prefix.empty() || prefix.back() != '/') {
    prefix.push_back('/');
  }
  const std::string candidate = resolvedPath(file);
  return candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::filesystem::path> staleFiles(const std::filesystem::path& folder, Date now,
                                              double olderThan) {
  std::vector<std::filesystem::path> stale;
  std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
  if (!directory) {
    return stale;
  }
  const int descriptor = ::dirfd(directory.get());
  while (const dirent* item = ::readdir(directory.get())) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) {
      continue;
    }
    const std::optional<Date> created = regularFileCreationDate(descriptor, item->d_name);
    if (!created) {
      continue;
    }
    const double age = (now - *created).count();
    if (age >= 0 && age >= olderThan) {
      stale.push_back(folder / item->d_name);
    }
  }
  return stale;
}

}  // namespace velquin::AppFolderCleanup
