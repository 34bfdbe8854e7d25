// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own folder of redacted copies, and its launch-time clean-up.
//
// appFolderURL() is "Velquin/Redacted" inside the user's data folder: $XDG_DATA_HOME
// when it holds an absolute path, else $HOME/.local/share (the password database's
// home folder when $HOME is not absolute). The program deletes the copies it keeps
// there, so it only ever uses a real folder: when "Redacted" is a symbolic link
// the folder is "Velquin/Redacted-local" beside it, and when "Velquin" is one,
// "Velquin-local/Redacted" beside that; linkedAppFolder() then names the link
// (nothing otherwise). It never fails and never creates anything: the redactor
// creates the folder when it places a copy there. Its parent plus "Sample" is the
// welcome sample's folder.
//
// removeExpiredCopies() deletes every regular file directly inside
// "Velquin/Redacted", "Velquin/Redacted-local" and "Velquin-local/Redacted" whose
// creation date lies at least `olderThan` seconds before `now` (see
// AppFolderCleanup::staleNames): the folder in use and the folders used while a
// link stood, whether or not it still stands, so copies kept there while it did
// still go once they are old. Start-up and the tray's expiry pass the current
// date. It acts only in real folders: files a link leads to are never touched,
// and the result names the link that made the program leave "Velquin/Redacted"
// or that kept it from cleaning a folder (for the caller's log). The folders are opened without following
// links and the files removed relative to the opened folder, so a link put in
// place meanwhile is not followed either. A missing folder or a file that cannot
// be removed is ignored; nothing is thrown and nothing is logged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "library/tray/Date.h"

namespace velquin {

std::filesystem::path appFolderURL();

std::optional<std::filesystem::path> linkedAppFolder();

struct ExpiredCopiesRemoval {
  std::size_t removed = 0;
  std::optional<std::filesystem::path> skippedLink;
};

ExpiredCopiesRemoval removeExpiredCopies(double olderThan, Date now);

}  // namespace velquin
