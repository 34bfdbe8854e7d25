// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up and shutdown over the services of LaunchSteps.
//
// GUI thread only. applicationDidFinishLaunching() runs once, in this order:
// when "XCTestConfigurationFilePath" is in the environment (any value, even
// empty) it returns at once and nothing else happens; otherwise the settings are
// made, the notifier listens for clicks, the updater starts, the tray gets the
// retention's seconds, copies older than that are removed from the program's
// folder (as of the wall clock now), clipboard leftovers and work folders of an
// earlier run are removed, the login item is set up once, the notch controller is made, started
// and kept, the "openTray" shortcut is given openTrayFromShortcut, the screenshot
// watcher gets forwardScreenshot and is started or stopped by "offerScreenshots",
// the welcome window is made and, when "welcomeShown" is false, the flag is
// written true before the window shows; last, text recognition warms up.
//
// The warm-up is not awaited: it runs on a thread of its own at nice 10 (a
// thread priority of Qt does nothing on Linux), and when it is done the GUI
// thread logs "OCR ready in N s" (category "app"), N being the whole seconds on
// the scheduler's continuous clock since the warm-up began, fractions dropped.
// The delegate waits for that thread when it is destroyed.
//
// openTrayFromShortcut() toggles the tray of the zone under the pointer; with no
// controller or no zone it does nothing (no beep). forwardScreenshot() hands the
// offer to the controller. Both hold the controller weakly, so a handler called
// after the delegate is gone does nothing. applicationWillTerminate() stops every
// redaction and analysis under way (Redactor::stopAll, DocumentAnalyzer::stopAll) and
// the controller when there is one.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <thread>

#include "app/core/Logger.h"
#include "app/notch/NotchController.h"
#include "app/scheduling/Scheduler.h"
#include "app/startup/LaunchSteps.h"

namespace velquin {

class AppDelegate final : public QObject {
  Q_OBJECT

 public:
  AppDelegate(LaunchSteps& steps, Scheduler& scheduler, QObject* parent = nullptr);
  ~AppDelegate() override;

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

  static bool isUnitTestHost();
  NotchController* notch() const { return notch_.get(); }

 private:
  static void openTrayFromShortcut(const QPointer<NotchController>& notch);
  static void forwardScreenshot(const QPointer<NotchController>& notch, const ScreenshotOffer& offer);
  void showWelcomeOnce();
  void warmUpOCR();

  LaunchSteps& steps_;
  Scheduler& scheduler_;
  std::unique_ptr<NotchController> notch_;
  std::thread warmUp_;
  Logger log_;
};

}  // namespace velquin
