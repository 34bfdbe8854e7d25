// SPDX-License-Identifier: GPL-3.0-or-later
// Velquin's entry point. Prints the build report; with a display it starts the
// updater and opens the settings window. Closing the window does not end the
// program, as for any program that lives in the tray.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/BuildReport.h"
#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/X11Shortcuts.h"
#include "app/core/AppSettings.h"
#include "app/core/LogCategories.h"
#include "app/core/SettingsStore.h"
#include "app/platform/LoginItemService.h"
#include "app/settings/SettingsWindowController.h"
#include "app/updates/UpdateController.h"

namespace {

bool hasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  velquin::installLogMessagePattern();
  const std::string report = velquin::buildReport();
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  if (!hasDisplay()) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Velquin");
  QApplication::setQuitOnLastWindowClosed(false);
  GlobalShortcuts::setDefaultsStore(velquin::SettingsStore::shared());
  const GlobalShortcuts::X11Shortcuts hotKeys;
  velquin::AppSettings::shared().setLoginItem(&velquin::LoginItemService::shared());
  velquin::UpdateController::shared().start();
  velquin::SettingsWindowController::shared().show();
  return QApplication::exec();
}
