// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a copy's own directory entry lies inside the program's folder of copies.
//
// entryLiesInside(file, folder) looks at the folder that holds `file`'s entry (its
// parent, made absolute, lexically normal, symbolic links resolved) and not at
// where `file` itself points: a symbolic link inside the folder counts as inside
// whatever its target, and a link elsewhere that points into the folder does not.
// For any other file it agrees with AppFolderCleanup::isInside. Nothing lies
// inside a folder that, or whose parent, is a symbolic link
// (AppFolderCleanup::linkedFolder): its files are wherever the link leads. Deleting
// what it approves therefore never reaches outside the folder. Never throws.
#pragma once

#include <filesystem>

namespace velquin {

bool entryLiesInside(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace velquin
