// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/AppDelegate.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QMetaObject>

#include <cstdint>
#include <cstdlib>

#include "app/core/AppSettings.h"
#include "app/core/LogCategories.h"
#include "app/core/ScreenshotOffer.h"
#include "app/core/SettingsStore.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/Redactor.h"
#include "library/tray/TrayRetention.h"

namespace velquin {

AppDelegate::AppDelegate(LaunchSteps& steps, Scheduler& scheduler, QObject* parent)
    : QObject(parent), steps_(steps), scheduler_(scheduler), log_(lcApp()) {}

// Joining here keeps the warm-up thread, whose lambda uses steps_ and this, from outliving the
// delegate. The destructor blocks until text recognition has finished warming up.
AppDelegate::~AppDelegate() {
  if (warmUp_.joinable()) warmUp_.join();
}

bool AppDelegate::isUnitTestHost() {
  return std::getenv("XCTestConfigurationFilePath") != nullptr;
}

void AppDelegate::applicationDidFinishLaunching() {
  // Returning before any step means a test host gets no notch controller, no watcher and no
  // warm-up thread, so the destructor has nothing to join.
  if (isUnitTestHost()) return;
  AppSettings& settings = steps_.settings();
  steps_.listenForNotificationClicks();
  steps_.startUpdates();
  const double retention = interval(settings.trayRetention());
  steps_.setTrayRetention(retention);
  steps_.removeExpiredCopies(retention, scheduler_.wallNow());
  steps_.removeClipboardLeftovers();
  steps_.removeStaleWorkFolders();
  steps_.setUpLoginItemOnce();

  // The steps may make no controller; notch_ then stays null, and the shortcut, screenshot and
  // terminate paths all check for that.
  std::unique_ptr<NotchController> notch = steps_.makeNotchController();
  if (notch) notch->start();
  notch_ = std::move(notch);

  // The handlers capture a QPointer rather than the owning pointer, so once the controller is
  // destroyed they see null and do nothing.
  const QPointer<NotchController> weakNotch(notch_.get());
  steps_.registerOpenTrayShortcut([weakNotch] { openTrayFromShortcut(weakNotch); });
  steps_.setScreenshotHandler(
      [weakNotch](const ScreenshotOffer& offer) { forwardScreenshot(weakNotch, offer); });
  // The handler is set before the watcher starts, so the first screenshot it reports already
  // reaches the controller.
  if (settings.offerScreenshots()) {
    steps_.startScreenshotWatcher();
  } else {
    steps_.stopScreenshotWatcher();
  }
  showWelcomeOnce();
  warmUpOCR();
}

void AppDelegate::applicationWillTerminate() {
  // A redaction under way is not finished on the way out: it stops at its next
  // page and leaves no copy behind. Nor is an analysis, whose review would never show.
  Redactor::stopAll();
  DocumentAnalyzer::stopAll();
  if (notch_) notch_->stop();
}

void AppDelegate::openTrayFromShortcut(const QPointer<NotchController>& notch) {
  if (!notch) return;
  if (NotchPanelController* zone = notch->zoneUnderMouse()) zone->toggleTray();
}

void AppDelegate::forwardScreenshot(const QPointer<NotchController>& notch,
                                    const ScreenshotOffer& offer) {
  if (notch) notch->offerScreenshot(offer);
}

void AppDelegate::showWelcomeOnce() {
  WelcomeWindow* welcome = steps_.makeWelcomeWindow();
  if (!welcome) return;
  SettingsStore& defaults = steps_.defaults();
  // The flag is written before the window shows, so a quit or crash while the window is up does
  // not show it again on the next launch.
  if (defaults.boolean(QStringLiteral("welcomeShown"))) return;
  defaults.set(QStringLiteral("welcomeShown"), true);
  welcome->show();
}

void AppDelegate::warmUpOCR() {
  const double began = scheduler_.now();
  warmUp_ = std::thread([this, began] {
    // On Linux the nice value is kept per thread, so passing gettid() with PRIO_PROCESS lowers
    // only this warm-up thread, not the GUI thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    steps_.warmUpTextRecognition();
    // Posted to this object: dropped if it is destroyed first (it joins this thread).
    QMetaObject::invokeMethod(
        this,
        [this, began] {
          // The elapsed seconds are truncated. For example, began 2.0 and now 5.7 gives 3.
          const auto seconds = static_cast<long long>(scheduler_.now() - began);
          log_.log("OCR ready in %{public}lld s", static_cast<std::int64_t>(seconds));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace velquin
