// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/TrayLog.h"

namespace velquin {

Q_LOGGING_CATEGORY(trayLog, "tray")

}  // namespace velquin
