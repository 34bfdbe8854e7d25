// SPDX-License-Identifier: GPL-3.0-or-later
// Velquin's entry point. Prints the build report; with a display it starts the
// updater and opens the settings window. Closing the window does not end the
// program, as for any program that lives in the tray. One instance runs per user:
// a later launch hands its command to it ("--quit" ends it, any other shows the
// settings window) and exits 0; "--quit" with nothing running exits 0 at once.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/BuildReport.h"
#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/X11Shortcuts.h"
#include "app/core/AppSettings.h"
#include "app/core/LogCategories.h"
#include "app/core/PrivateFolders.h"
#include "app/core/SettingsStore.h"
#include "app/platform/LoginItemService.h"
#include "app/settings/SettingsWindowController.h"
#include "app/updates/UpdateController.h"
#include "app/platform/linux/SingleInstance.h"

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
  std::unique_ptr<velquin::SingleInstance> instance;
  try {
    instance = std::make_unique<velquin::SingleInstance>(velquin::PrivateFolders::base());
  } catch (const velquin::PrivateFolderError& error) {
    std::fprintf(stderr, "%s; running without the single-instance check\n", error.what());
  }
  if (instance) {
    const QString command = velquin::SingleInstance::commandFromArguments(QApplication::arguments());
    switch (instance->acquire(command)) {
      case velquin::SingleInstance::Outcome::primary:
        // Nothing was running to be told to quit.
        if (command == QLatin1String("quit")) return 0;
        break;
      case velquin::SingleInstance::Outcome::forwarded:
        return 0;
      case velquin::SingleInstance::Outcome::busy:
        std::fputs("Velquin is already running but does not answer\n", stderr);
        return 1;
    }
  }
  GlobalShortcuts::setDefaultsStore(velquin::SettingsStore::shared());
  const GlobalShortcuts::X11Shortcuts hotKeys;
  velquin::AppSettings::shared().setLoginItem(&velquin::LoginItemService::shared());
  velquin::UpdateController::shared().start();
  velquin::SettingsWindowController::shared().show();
  if (instance) {
    QObject::connect(instance.get(), &velquin::SingleInstance::commandReceived, &app,
                     [](const QString& command) {
                       if (command == QLatin1String("quit")) {
                         QApplication::quit();
                         return;
                       }
                       velquin::SettingsWindowController::shared().show();
                     });
  }
  return QApplication::exec();
}
