// SPDX-License-Identifier: GPL-3.0-or-later
// The byte paths of a list of file URLs (localFilePath), for comparing with
// expected paths in tests; a URL that is no local file gives "".
#pragma once

#include <QList>
#include <QUrl>

#include <string>
#include <vector>

#include "app/platform/FileUrls.h"

namespace velquin::test {

inline std::vector<std::string> pathsOf(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) paths.push_back(localFilePath(url).native());
  return paths;
}

}  // namespace velquin::test
