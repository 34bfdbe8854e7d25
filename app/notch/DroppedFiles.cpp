// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/DroppedFiles.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "app/platform/FileUrls.h"

namespace velquin {

QList<QUrl> uniqueFiles(const QList<QUrl>& urls) {
  QList<QUrl> unique;
  std::set<std::filesystem::path> seen;
  for (const QUrl& url : urls) {
    const std::filesystem::path path = localFilePath(url);
    // URLs that are not local files are never compared, so repeated ones all stay.
    if (path.empty()) {
      unique.append(url);
      continue;
    }
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    // If resolving fails, only the lexical form is compared, with no symbolic links followed.
    if (error) resolved = path.lexically_normal();
    // insert() reports false for a path already seen, which drops this later URL.
    if (seen.insert(resolved).second) unique.append(url);
  }
  return unique;
}

}  // namespace velquin
