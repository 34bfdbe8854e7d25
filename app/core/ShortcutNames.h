// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one global shortcut name, "openTray", with no default shortcut.
//
// Made on first use, after the application object exists. Its value is kept by
// the shortcut module in the settings store, not by AppSettings. Whoever includes
// this links the GlobalShortcuts library (the shell core itself does not).
#pragma once

#include <QString>

#include "GlobalShortcuts/Name.h"

namespace velquin::ShortcutNames {

inline const GlobalShortcuts::Name& openTray() {
  static const GlobalShortcuts::Name name(QStringLiteral("openTray"));
  return name;
}

}  // namespace velquin::ShortcutNames
