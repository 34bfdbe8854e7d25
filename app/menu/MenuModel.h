// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the tray icon's menu, top to bottom, for the tray's and the
// updater's state.
//
// While an update is pending it leads, followed by a separator: "Restart to
// Update to <version>" when ready to install, else "Update to <version>…". Then
// "Show Last Redacted File" (disabled with an empty tray), a separator,
// "Settings…" (Ctrl+,), "Welcome…", "Check for Updates…" (disabled while the
// updater cannot check), a separator and "Quit Velquin" (Ctrl+Q). Each action
// but Quit has one exact log line.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace velquin {

enum class MenuAction { none, update, showLastRedactedFile, settings, welcome, checkForUpdates, quit };

struct MenuRow {
  QString title;
  bool enabled = true;
  MenuAction action = MenuAction::none;
  QString shortcut;
  bool separator = false;

  friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

struct MenuState {
  bool trayEmpty = true;
  std::optional<QString> pendingVersion;
  bool readyToInstall = false;
  bool canCheck = true;
};

std::vector<MenuRow> menuRows(const MenuState& state);

// The log line an action writes before it runs; none for Quit.
std::optional<QString> menuLogLine(MenuAction action);

}  // namespace velquin
