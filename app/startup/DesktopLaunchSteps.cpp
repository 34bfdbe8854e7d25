// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/DesktopLaunchSteps.h"

#include <QFile>

#include <QThreadPool>

#include <ctime>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/X11Shortcuts.h"
#include "app/core/AppSettings.h"
#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/core/Pile.h"
#include "app/core/PrivateFolders.h"
#include "app/core/ScreenshotWatcher.h"
#include "app/core/SettingsStore.h"
#include "app/core/ShellTexts.h"
#include "app/core/ShortcutNames.h"
#include "app/notch/NotchController.h"
#include "app/notch/PipelineClosures.h"
#include "app/platform/DesktopServices.h"
#include "app/platform/LoginItemService.h"
#include "app/linux/DBusNotifier.h"
#include "app/linux/InotifyScreenshotSource.h"
#include "app/linux/NotificationPermissionProbe.h"
#include "app/linux/X11ClipboardPort.h"
#include "app/tray/Tray.h"
#include "app/updates/UpdateController.h"
#include "app/welcome/WelcomeWindowController.h"
#include "library/ocr/TextRecognizer.h"
#include "library/redaction/WorkFolder.h"
#include "library/tray/AppFolder.h"

namespace velquin {

// Adapter the settings call when the retention changes; it passes the seconds straight to the
// tray.
class DesktopLaunchSteps::TrayRetention final : public RetentionTarget {
 public:
  void setRetention(double seconds) override { Tray::shared().setRetention(seconds); }
};

// Holds the program's one welcome controller by reference; show() only forwards to it.
class DesktopLaunchSteps::Welcome final : public WelcomeWindow {
 public:
  Welcome() : controller_(WelcomeWindowController::shared()) {}
  void show() override { controller_.show(); }

 private:
  WelcomeWindowController& controller_;
};

// The retention adapter is made at once so settings() can hand out its pointer on any call.
DesktopLaunchSteps::DesktopLaunchSteps(std::unique_ptr<NotchDesktop> notchDesktop)
    : notchDesktop_(std::move(notchDesktop)), trayRetention_(std::make_unique<TrayRetention>()) {}

// The order matters. Jobs finish first. The problem handler, which holds the notifier's raw
// pointer, is cleared only when this object installed one. The settings' hooks into members are
// cleared next. The shared watcher is reset only while it is still this one.
DesktopLaunchSteps::~DesktopLaunchSteps() {
  // Jobs use the clipboard port and the closures, which go before the pool does.
  pipelinePool_.waitForDone();
  if (notifier_) SettingsStore::shared().setProblemHandler({});
  AppSettings::shared().setScreenshotWatching(nullptr);
  AppSettings::shared().setRetentionTarget(nullptr);
  if (ScreenshotWatcher::shared() == screenshotWatcher_.get()) ScreenshotWatcher::setShared(nullptr);
}

SettingsStore& DesktopLaunchSteps::defaults() { return SettingsStore::shared(); }

// Each call re-points the settings' hooks. Calling screenshotWatcher() here also makes the watcher
// and the clipboard port if they do not exist yet.
AppSettings& DesktopLaunchSteps::settings() {
  AppSettings& settings = AppSettings::shared();
  settings.setRetentionTarget(trayRetention_.get());
  settings.setScreenshotWatching(&screenshotWatcher());
  settings.setLoginItem(&LoginItemService::shared());
  return settings;
}

void DesktopLaunchSteps::listenForNotificationClicks() {
  // Guards against a second call making a second notifier and reinstalling the handlers.
  if (notifier_) return;
  notifier_ = std::make_unique<DBusNotifier>(desktopServices().revealer, [] {
    UpdateController::shared().installOrCheckForUpdates();
  });
  notifier_->setAuthorizationProbe(NotificationPermissionProbe());
  // A missing private folder only leaves the notifier without banner memory; the updater and the
  // settings handler are still wired below.
  try {
    bannerMemory_ = std::make_unique<BannerMemory>(PrivateFolders::base() / "banners.json", [] {
      // The retention is read at each call, so a later change of the setting applies without
      // rebuilding the memory.
      return interval(AppSettings::shared().trayRetention());
    });
    notifier_->setBannerMemory(bannerMemory_.get());
  } catch (const PrivateFolderError&) {
    Logger(lcApp()).error("Banners from earlier runs can't be remembered: no private folder");
  }
  UpdateController::shared().setNotifier(notifier_.get());
  SettingsStore& store = SettingsStore::shared();
  // The handler keeps a raw notifier pointer; the destructor clears it before notifier_ is
  // destroyed.
  store.setProblemHandler([notifier = notifier_.get(), &store](SettingsStore::Problem problem) {
    const bool notSaved = problem == SettingsStore::Problem::notSaved;
    // Show reveals the damaged file wherever it lies at the click; a failed write
    // has no file to show.
    Notifier::ShownFile shows;
    // The closure runs at the click and prefers the damaged file; without one it falls back to the
    // store's own file.
    if (!notSaved) shows = [&store] { return store.damagedFile().value_or(store.file()); };
    // A termsLeftOut problem gets a body naming the left-out terms; any other problem gets the
    // general body, worded by notSaved.
    const QString body = problem == SettingsStore::Problem::termsLeftOut
                             ? ShellTexts::termsLeftOutNoticeBody(store.leftOutTerms())
                             : ShellTexts::settingsNoticeBody(notSaved);
    notifier->postNotice(ShellTexts::settingsNoticeTitle(notSaved), body, std::move(shows));
  });
}

void DesktopLaunchSteps::startUpdates() { UpdateController::shared().start(); }

void DesktopLaunchSteps::setTrayRetention(double seconds) { Tray::shared().setRetention(seconds); }

void DesktopLaunchSteps::removeExpiredCopies(double olderThan, Date now) {
  const ExpiredCopiesRemoval removal = velquin::removeExpiredCopies(olderThan, now);
  // Only a skipped symbolic link is reported; the removals themselves are not logged.
  if (removal.skippedLink) {
    Logger(lcTray()).log("Clean-up left alone %{public}s: it is a symbolic link",
                         QFile::decodeName(removal.skippedLink->c_str()));
  }
}

void DesktopLaunchSteps::removeClipboardLeftovers() { ClipboardScreenshot::removeLeftovers(); }

void DesktopLaunchSteps::removeStaleWorkFolders() {
  // No redaction of this run has started yet: every work folder older than now
  // belongs to a run that ended without removing it.
  const int removed = WorkFolder::removeStale(std::time(nullptr));
  // Nothing is logged when nothing was removed.
  if (removed > 0) Logger(lcApp()).log("Removed %{public}d stale work folder(s)", removed);
}

void DesktopLaunchSteps::setUpLoginItemOnce() {
  AppSettings::shared().setUpLoginItemOnce(SettingsStore::shared());
}

std::unique_ptr<NotchController> DesktopLaunchSteps::makeNotchController() {
  // Without a NotchDesktop no closures are made either, so closures_ stays null.
  if (!notchDesktop_) return nullptr;
  Pile& pile = Pile::shared();
  pile.setThumbnailSource([](const std::filesystem::path& file, QObject* context,
                             std::function<void(QImage)> done) {
    Tray::shared().thumbnail(file, context, std::move(done));
  });
  const DesktopServices& desktop = desktopServices();
  // clipboard() forces the watcher into existence, so the zones and the watcher share one
  // clipboard port. The zones' jobs go to pipelinePool_.
  auto notch = std::make_unique<NotchController>(NotchServices{
      notchDesktop_->screens(),
      notchDesktop_->dragWatching(),
      notchDesktop_->panelFactory(),
      ZoneServices{desktop.scheduler, notchDesktop_->pointer(), notchDesktop_->beep(),
                   desktop.motion, clipboard(), pile, Tray::shared(), pipelinePool_},
  });
  // This dereferences notifier_, so listenForNotificationClicks() must have run first;
  // applicationDidFinishLaunching keeps that order.
  closures_ = std::make_unique<PipelineClosures>(PipelineServices{
      AppSettings::shared(), SettingsStore::shared(), Tray::shared(), *notifier_, pipelinePool_});
  closures_->install(*notch);
  return notch;
}

void DesktopLaunchSteps::registerOpenTrayShortcut(std::function<void()> action) {
  GlobalShortcuts::setDefaultsStore(SettingsStore::shared());
  // Only the first call makes the X11 hot-key backend; later calls keep it and register the action
  // again.
  if (!hotKeys_) hotKeys_ = std::make_unique<GlobalShortcuts::X11Shortcuts>();
  GlobalShortcuts::onKeyDown(ShortcutNames::openTray(), std::move(action));
}

void DesktopLaunchSteps::setScreenshotHandler(
    std::function<void(const ScreenshotOffer&)> handler) {
  // Setting the handler makes the watcher if needed, so it can be set before start.
  screenshotWatcher().onScreenshot = std::move(handler);
}

void DesktopLaunchSteps::startScreenshotWatcher() { screenshotWatcher().start(); }

void DesktopLaunchSteps::stopScreenshotWatcher() { screenshotWatcher().stop(); }

WelcomeWindow* DesktopLaunchSteps::makeWelcomeWindow() {
  if (!welcome_) welcome_ = std::make_unique<Welcome>();
  return welcome_.get();
}

void DesktopLaunchSteps::warmUpTextRecognition() { TextRecognizer::warmUp(); }

X11ClipboardPort& DesktopLaunchSteps::clipboard() {
  // Called for its side effect: it makes clipboard_ on first use, which would otherwise be null
  // here.
  screenshotWatcher();
  return *clipboard_;
}

ScreenshotWatcher& DesktopLaunchSteps::screenshotWatcher() {
  // The watcher is made lazily, on the first call of settings(), clipboard() or a watcher step.
  // The port and the file source are made first because the watcher keeps references to both.
  if (!screenshotWatcher_) {
    const DesktopServices& desktop = desktopServices();
    clipboard_ = std::make_unique<X11ClipboardPort>(desktop.clipboard);
    screenshotFiles_ = std::make_unique<InotifyScreenshotSource>(desktop.scheduler);
    screenshotWatcher_ = std::make_unique<ScreenshotWatcher>(
        desktop.scheduler, *clipboard_, *screenshotFiles_, *QThreadPool::globalInstance());
    // It becomes the shared watcher; the destructor clears that only if it still points here.
    ScreenshotWatcher::setShared(screenshotWatcher_.get());
  }
  return *screenshotWatcher_;
}

}  // namespace velquin
