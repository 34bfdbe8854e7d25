// SPDX-License-Identifier: GPL-3.0-or-later
// Containment test and old-file listing for the application's folder of copies.
//
// isInside(file, folder) is true when `file` lies anywhere below `folder`: both
// paths are made absolute and lexically normalised (no "." or ".." segments),
// then symbolic links are resolved in the part of each path that exists, and the
// file's path must begin with the folder's path plus "/". The folder is not inside
// itself, and "Redacted2" is not inside "Redacted". It only reads the file system
// and never fails.
//
// staleFiles(folder, now, olderThan) lists the folder's direct entries (hidden
// ones included, subfolders never entered) that are regular files (a symbolic link
// is not one, so its target is never considered) whose creation date lies at
// least `olderThan` seconds before `now`; a file dated after `now` is never listed.
// The creation date is the birth time where the file system records one, else the
// modification time, so copies on file systems without birth times still expire.
// Listing order is the directory's. It never throws: an unreadable folder gives an
// empty list and an unreadable entry is skipped.
#pragma once

#include <filesystem>
#include <vector>

#include "library/tray/Date.h"

namespace velquin::AppFolderCleanup {

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder);

std::vector<std::filesystem::path> staleFiles(const std::filesystem::path& folder, Date now,
                                              double olderThan);

}  // namespace velquin::AppFolderCleanup
