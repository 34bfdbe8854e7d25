// SPDX-License-Identifier: GPL-3.0-or-later
// The log category "tray": the tray's expiry line. Counts only, never a path.
#pragma once

#include <QLoggingCategory>

namespace velquin {

Q_DECLARE_LOGGING_CATEGORY(trayLog)

}  // namespace velquin
