// SPDX-License-Identifier: GPL-3.0-or-later
// File-system paths as Qt text, through the local file-name encoding, so a path that
// is not valid UTF-8 still names the same file.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace velquin {

inline QString pathText(const std::filesystem::path& path) {
  return QFile::decodeName(path.native().c_str());
}

}  // namespace velquin
