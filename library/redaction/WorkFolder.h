// SPDX-License-Identifier: GPL-3.0-or-later
// The private work folder of one redaction.
//
// newPath() names a fresh folder "Velquin-" + a random UUID (36 characters) in
// QDir::tempPath(). create() makes exactly that folder with mode 0700 and refuses
// anything already there, a symbolic link included: it never reuses or follows an
// existing entry. remove() deletes the folder with its contents, never following a
// symbolic link out of it, and ignores every failure.
#pragma once

#include <filesystem>

namespace velquin::WorkFolder {

std::filesystem::path newPath();

// Throws FileError.
void create(const std::filesystem::path& folder);

void remove(const std::filesystem::path& folder) noexcept;

}  // namespace velquin::WorkFolder
