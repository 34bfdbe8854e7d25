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
//
// staleNames(directory, now, olderThan) is staleFiles for a folder already open as
// the descriptor `directory` (left open), giving the entries' names.
//
// openRealFolder(base, inside) opens `base` (symbolic links followed: it lies
// outside the program's own folders) and then each name of `inside` in turn, below
// the previous one, never following a symbolic link, so the descriptor it gives is
// the folder the names describe and not one a link leads to. linkedPart names the
// first of those names that is a symbolic link (as base/name/...), and
// opened is -1 then and whenever a folder is missing or unreadable.
//
// linkedFolder(folder) names the first of `folder`'s parent and `folder` itself
// that is a symbolic link (the parent first), or nothing; it reads the file system
// and never fails.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/tray/Date.h"

namespace velquin::AppFolderCleanup {

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder);

std::vector<std::filesystem::path> staleFiles(const std::filesystem::path& folder, Date now,
                                              double olderThan);

std::vector<std::string> staleNames(int directory, Date now, double olderThan);

struct OpenedFolder {
  int descriptor = -1;  // owned by the caller, who closes it
  std::optional<std::filesystem::path> linkedPart;
};

OpenedFolder openRealFolder(const std::filesystem::path& base, const std::vector<std::string>& inside);

std::optional<std::filesystem::path> linkedFolder(const std::filesystem::path& folder);

}  // namespace velquin::AppFolderCleanup
