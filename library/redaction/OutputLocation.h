// SPDX-License-Identifier: GPL-3.0-or-later
// Which folder a redacted copy goes to.
//
// A folder is transient when its resolved path (every symbolic link followed) with
// "/" appended begins with one of: "/tmp/", "/var/tmp/", "/dev/shm/", the resolved
// process temporary folder (QDir::tempPath()), $XDG_RUNTIME_DIR, the resolved
// $XDG_CACHE_HOME (else home/.cache), or the resolved home's ".var/app/" and
// "snap/" folders. Copies never land next to originals in transient folders; the
// caller uses its fallback folder instead. Comparisons are case-sensitive.
#pragma once

#include <filesystem>
#include <optional>

#include "library/redaction/OutputDestination.h"

namespace velquin::OutputLocation {

bool isTransientFolder(const std::filesystem::path& folder, const std::filesystem::path& home);

// The folder that holds `original`, or nothing when that folder is transient. The
// home folder is QDir::homePath().
std::optional<std::filesystem::path> folderNextToOriginal(const std::filesystem::path& original);

// The chosen folder for folder(u); folderNextToOriginal(original) otherwise.
std::optional<std::filesystem::path> directory(const OutputDestination& destination,
                                               const std::filesystem::path& original);

}  // namespace velquin::OutputLocation
