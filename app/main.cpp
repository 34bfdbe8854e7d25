// SPDX-License-Identifier: GPL-3.0-or-later
// Velquin's entry point.
//
// Before the application object: a bad command line prints the usage and exits 2;
// the build report is printed, and without a display the program ends there with
// 0 (text recognition sets its own thread count, whatever OMP_THREAD_LIMIT says). Under a Wayland session it runs through XWayland.
//
// One instance runs per user, checked first: a later launch hands its command to
// the running one ("activate" when it has none) and exits 0; "--quit" with
// nothing running exits 0; "--after-update" (the updater's relaunch) waits up to
// 10 s for the old process to let go, else it hands over "activate"; a launch
// while the running one exits waits for it to end and starts in its place. The first
// instance shows its tray icon, runs the launch sequence, then its own command,
// and lives in the tray: closing a window does not end it; the tray menu,
// "--quit", SIGTERM or SIGINT do.
// VELQUIN_E2E_PROBE=1 adds the end-to-end suite's probe on the session bus.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "app/BuildReport.h"
#include "app/core/LogCategories.h"
#include "app/core/PrivateFolders.h"
#include "app/menu/MenuContent.h"
#include "app/platform/DesktopServices.h"
#include "app/linux/SingleInstance.h"
#include "app/settings/SettingsWindowController.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/DesktopLaunchSteps.h"
#include "app/startup/E2EProbe.h"
#include "app/startup/ForwardedCommands.h"
#include "app/startup/LaunchOptions.h"
#include "app/startup/QuitSignals.h"
#include "app/theme/ProgramIcon.h"
#include "app/tray/Tray.h"
#include "app/updates/UpdateController.h"

namespace {

// Claims the running instance's role; sets exitStatus (0 or more) when this
// process must end at once with it.
std::unique_ptr<velquin::SingleInstance> claimInstance(velquin::LaunchCommand command,
                                                       int& exitStatus) {
  using velquin::SingleInstance;
  std::unique_ptr<SingleInstance> instance;
  try {
    instance = std::make_unique<SingleInstance>(velquin::PrivateFolders::base());
  } catch (const velquin::PrivateFolderError& error) {
    std::fprintf(stderr, "%s; running without the single-instance check\n", error.what());
    // Nothing can be told to quit, and "--quit" never starts the program.
    if (command == velquin::LaunchCommand::quit) exitStatus = 0;
    return nullptr;
  }
  const QString forwarded = velquin::forwardedCommand(command);
  SingleInstance::Outcome outcome = SingleInstance::Outcome::busy;
  if (command == velquin::LaunchCommand::afterUpdate) {
    outcome = instance->acquire(forwarded, true);
    if (outcome == SingleInstance::Outcome::busy) outcome = instance->acquire(forwarded);
  } else {
    outcome = instance->acquire(forwarded);
  }
  switch (outcome) {
    case SingleInstance::Outcome::primary:
      // Nothing was running to be told to quit.
      if (command == velquin::LaunchCommand::quit) exitStatus = 0;
      break;
    case SingleInstance::Outcome::forwarded:
      exitStatus = 0;
      break;
    case SingleInstance::Outcome::busy:
      std::fputs("Velquin is already running but does not answer\n", stderr);
      exitStatus = 1;
      break;
  }
  return instance;
}

}  // namespace

int main(int argc, char** argv) {
  velquin::installLogMessagePattern();
  const std::optional<velquin::LaunchCommand> command =
      velquin::parseCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (!command) {
    std::fputs(velquin::usageText(), stderr);
    return 2;
  }
  velquin::Environment environment = velquin::launchEnvironment();
  const std::string report = velquin::buildReport();
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  if (!velquin::hasDisplay(environment)) return 0;
  if (const std::optional<std::string> platform = velquin::platformChoice(environment)) {
    setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velquin"));
  QApplication::setDesktopFileName(QStringLiteral("velquin"));
  QApplication::setWindowIcon(velquin::programIcon());
  QApplication::setQuitOnLastWindowClosed(false);

  int exitStatus = -1;
  const std::unique_ptr<velquin::SingleInstance> instance = claimInstance(*command, exitStatus);
  if (exitStatus >= 0) return exitStatus;

  const velquin::QuitSignals quitSignals;
  const velquin::DesktopServices& desktop = velquin::desktopServices();
  velquin::DesktopLaunchSteps steps(
      std::make_unique<velquin::NotchDesktop>(desktop.scheduler, desktop.motion));
  const auto showSettings = [] { velquin::SettingsWindowController::shared().show(); };
  const auto showWelcome = [&steps] {
    if (velquin::WelcomeWindow* welcome = steps.makeWelcomeWindow()) welcome->show();
  };
  const auto checkForUpdates = [] { velquin::UpdateController::shared().checkForUpdates(); };

  // The tray icon comes first, also in a test host.
  velquin::MenuContent trayIcon(
      velquin::Tray::shared(), velquin::UpdateController::shared(),
      velquin::MenuCallbacks{
          [] { velquin::Tray::shared().revealLatest(); },
          showSettings,
          showWelcome,
          [] { velquin::UpdateController::shared().installOrCheckForUpdates(); },
          checkForUpdates,
      });
  GlobalShortcuts::setMainMenus({&trayIcon.menu()});
  trayIcon.icon().show();

  velquin::AppDelegate delegate(steps, desktop.scheduler);
  // Connected before the updater starts, so the zones are torn down before an
  // update installs on quit.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                   &velquin::AppDelegate::applicationWillTerminate);

  const velquin::MenuActions actions{
      showSettings,
      showWelcome,
      [] { return velquin::UpdateController::shared().canCheckForUpdates(); },
      checkForUpdates,
      [] { QApplication::quit(); },
  };
  if (instance) {
    // A launch during the exit waits for this process to end, then starts.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, instance.get(),
                     &velquin::SingleInstance::stopListening);
    QObject::connect(instance.get(), &velquin::SingleInstance::commandReceived, &app,
                     [&actions](const QString& forwarded) {
                       velquin::runForwardedCommand(forwarded, actions);
                     });
  }

  delegate.applicationDidFinishLaunching();
  const std::unique_ptr<velquin::E2EProbe> probe = velquin::E2EProbe::fromEnvironment();
  if (probe) probe->setTrayIcon(&trayIcon.icon());
  if (*command != velquin::LaunchCommand::none && *command != velquin::LaunchCommand::afterUpdate) {
    velquin::runForwardedCommand(velquin::forwardedCommand(*command), actions);
  }
  return QApplication::exec();
}
