// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the running AppImage with a verified update.
//
// appImageInstallTarget answers the AppImage to replace: `appImage` when it is an
// absolute path whose folder this process may write; else nothing (a program
// installed any other way is never replaced). installAppImage copies `update`
// to a new file beside `target` (created exclusively), flushes it to disk, gives
// it mode 0755 and renames it over `target`, so the target is always either the
// old program or the whole new one. It throws std::runtime_error with the
// system's reason; a failed copy leaves no file behind.
#pragma once

#include <QString>

#include <optional>

namespace velquin {

std::optional<QString> appImageInstallTarget(const QString& appImage);
void installAppImage(const QString& update, const QString& target);

}  // namespace velquin
