// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu/MenuModel.h"

namespace velquin {
namespace {

// A separator has an empty title, is disabled, has action none and no shortcut. These fixed fields
// make any two separators compare equal, which rebuild()'s row comparison relies on.
MenuRow separator() { return {{}, false, MenuAction::none, {}, true}; }

}  // namespace

std::vector<MenuRow> menuRows(const MenuState& state) {
  std::vector<MenuRow> rows;
  if (state.pendingVersion) {
    // For pendingVersion "2.1": "Restart to Update to 2.1" when readyToInstall is set, else
    // "Update to 2.1…".
    const QString title = state.readyToInstall
                              ? QStringLiteral("Restart to Update to %1").arg(*state.pendingVersion)
                              : QStringLiteral("Update to %1\u2026").arg(*state.pendingVersion);
    rows.push_back({title, true, MenuAction::update, {}, false});
    rows.push_back(separator());
  }
  // Disabled while the tray has no entries.
  rows.push_back({QStringLiteral("Show Last Redacted File"), !state.trayEmpty,
                  MenuAction::showLastRedactedFile, {}, false});
  rows.push_back(separator());
  rows.push_back({QStringLiteral("Settings\u2026"), true, MenuAction::settings,
                  QStringLiteral("Ctrl+,"), false});
  rows.push_back({QStringLiteral("Welcome\u2026"), true, MenuAction::welcome, {}, false});
  // Enabled only while the updater reports that it can check.
  rows.push_back({QStringLiteral("Check for Updates\u2026"), state.canCheck,
                  MenuAction::checkForUpdates, {}, false});
  rows.push_back(separator());
  rows.push_back({QStringLiteral("Quit Velquin"), true, MenuAction::quit,
                  QStringLiteral("Ctrl+Q"), false});
  // This gives 7 rows with no pending update and 9 with one.
  return rows;
}

std::optional<QString> menuLogLine(MenuAction action) {
  switch (action) {
    case MenuAction::update:
      return QStringLiteral("Menu: Update");
    case MenuAction::showLastRedactedFile:
      return QStringLiteral("Menu: Show Last Redacted File");
    case MenuAction::settings:
      return QStringLiteral("Menu: Settings");
    case MenuAction::welcome:
      return QStringLiteral("Menu: Welcome");
    case MenuAction::checkForUpdates:
      return QStringLiteral("Menu: Check for Updates");
    case MenuAction::none:
    case MenuAction::quit:
      return std::nullopt;
  }
  // Reached only for a value outside the enum's named members.
  return std::nullopt;
}

}  // namespace velquin
