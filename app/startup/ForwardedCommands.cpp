// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/ForwardedCommands.h"

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"

namespace velquin {

std::optional<MenuAction> menuActionOf(const QString& command) {
  // The comparisons are exact and case sensitive. Both "activate" and "settings" open the settings
  // window.
  if (command == QLatin1String("activate") || command == QLatin1String("settings")) {
    return MenuAction::settings;
  }
  if (command == QLatin1String("welcome")) return MenuAction::welcome;
  if (command == QLatin1String("check-for-updates")) return MenuAction::checkForUpdates;
  if (command == QLatin1String("quit")) return MenuAction::quit;
  return std::nullopt;
}

void runForwardedCommand(const QString& command, const MenuActions& actions) {
  const std::optional<MenuAction> action = menuActionOf(command);
  if (!action) return;
  // Checked before logging, so a disabled check writes no log line either.
  if (*action == MenuAction::checkForUpdates && !actions.canCheckForUpdates()) return;
  // Only actions with a menu log line log one.
  if (const std::optional<QString> line = menuLogLine(*action)) {
    Logger(lcMenu()).log("%{public}s", *line);
  }
  switch (*action) {
    case MenuAction::settings:
      actions.showSettings();
      break;
    case MenuAction::welcome:
      actions.showWelcome();
      break;
    case MenuAction::checkForUpdates:
      actions.checkForUpdates();
      break;
    case MenuAction::quit:
      actions.quit();
      break;
    // Kept for MenuAction values that menuActionOf never returns.
    default:
      break;
  }
}

}  // namespace velquin
