// SPDX-License-Identifier: GPL-3.0-or-later
// Commands a later launch hands to the running instance, run as the tray menu's
// items: "activate" and "settings" run "Settings…", "welcome" runs "Welcome…",
// "check-for-updates" runs "Check for Updates…" (nothing, not even its log line,
// while the updater cannot check, as the item is disabled then) and "quit" runs
// "Quit Velquin". Each item writes its menu log line (category "menu") before it
// runs. Unknown commands do nothing. They stand in for the menu on desktops
// without a tray host. GUI thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/menu/MenuModel.h"

namespace velquin {

struct MenuActions {
  std::function<void()> showSettings;
  std::function<void()> showWelcome;
  std::function<bool()> canCheckForUpdates;
  std::function<void()> checkForUpdates;
  std::function<void()> quit;
};

// The menu item a command stands for; nothing for an unknown command.
std::optional<MenuAction> menuActionOf(const QString& command);

void runForwardedCommand(const QString& command, const MenuActions& actions);

}  // namespace velquin
