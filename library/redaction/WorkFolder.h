// SPDX-License-Identifier: GPL-3.0-or-later
// The private work folder of one redaction.
//
// newPath() names a fresh folder "Velquin-" + a random UUID (36 characters) in
// QDir::tempPath(). create() makes exactly that folder with mode 0700 and refuses
// anything already there, a symbolic link included: it never reuses or follows an
// existing entry. It holds a shared flock(2) on the folder until remove(), so every
// process can tell a folder in use from one whose run ended (the kernel drops the
// lock when a process dies, however it dies). remove() deletes the folder with its
// contents, never following a symbolic link out of it, ignores every failure, and
// gives the lock up.
//
// removeStale(startedAt) removes the work folders that earlier runs left behind
// (a run ended by SIGKILL or a crash) from QDir::tempPath(); removeStaleIn() from
// `folder`. Only an entry named as newPath() names them, that is itself a folder
// (a symbolic link is left alone, and so is whatever it points to), owned by this
// user, last changed before `startedAt` (seconds since the epoch) and not locked
// by a running redaction, of this process or another, is removed; it returns how
// many were. Failures are ignored.
#pragma once

#include <ctime>
#include <filesystem>

namespace velquin::WorkFolder {

std::filesystem::path newPath();

// Throws FileError.
void create(const std::filesystem::path& folder);

void remove(const std::filesystem::path& folder) noexcept;

int removeStale(std::time_t startedAt) noexcept;
int removeStaleIn(const std::filesystem::path& folder, std::time_t startedAt) noexcept;

// Whether `name` has the form of newPath()'s last component.
bool isWorkFolderName(const std::string& name);

}  // namespace velquin::WorkFolder
