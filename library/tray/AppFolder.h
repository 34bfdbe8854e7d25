// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own folder of redacted copies, and its launch-time clean-up.
//
// appFolderURL() is "Velquin/Redacted" inside the user's data folder: $XDG_DATA_HOME
// when it holds an absolute path, else $HOME/.local/share (the password database's
// home folder when $HOME is not absolute). It never fails and never creates
// anything: the redactor creates the folder when it places a copy there. Its parent
// plus "Sample" is the welcome sample's folder.
//
// removeExpiredCopies() deletes every regular file directly inside that folder
// whose creation date lies at least `olderThan` seconds before `now` (see
// AppFolderCleanup::staleFiles); start-up passes currentDate(). A missing folder or a file that cannot be removed
// is ignored; nothing is thrown and nothing is logged.
#pragma once

#include <filesystem>

#include "library/tray/Date.h"

namespace velquin {

std::filesystem::path appFolderURL();

void removeExpiredCopies(double olderThan, Date now);

}  // namespace velquin
