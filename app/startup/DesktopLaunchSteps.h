// SPDX-License-Identifier: GPL-3.0-or-later
// The launch steps over the program's real services: the one settings store, the
// notifier on the session bus, the feed updater, the tray, the login item, the
// notch zones over the desktop's windows, X11 hot keys, the screenshot watcher
// over inotify and the X11 clipboard, the welcome window and the text recogniser.
//
// Made once, after the application object, and kept for the whole run. It wires
// the services to each other: the pile's thumbnails come from the tray; the
// settings' side effects reach the tray's retention, the screenshot watcher and
// the login item; the updater's banners go through the notifier, whose update
// banner's click calls installOrCheckForUpdates(). Without a NotchDesktop no
// notch controller is made. The welcome window is the program's one
// WelcomeWindowController.
//
// Analyses, redactions and clipboard screenshot saves run on a pool of their own,
// never on Qt's global pool: Qt draws scaled images on that pool and waits for it
// on the GUI thread, so a long job there would freeze the screen. Destroying the
// steps waits for the jobs under way; a redaction stops at its next page once
// Redactor::stopAll() has run.
#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>

#include "app/core/BannerMemory.h"
#include "app/startup/LaunchSteps.h"
#include "app/linux/NotchDesktop.h"

namespace GlobalShortcuts {
class X11Shortcuts;
}

namespace velquin {

class DBusNotifier;
class InotifyScreenshotSource;
class PipelineClosures;
class ScreenshotWatcher;
class X11ClipboardPort;

class DesktopLaunchSteps final : public LaunchSteps {
 public:
  explicit DesktopLaunchSteps(std::unique_ptr<NotchDesktop> notchDesktop);
  ~DesktopLaunchSteps() override;

  SettingsStore& defaults() override;
  AppSettings& settings() override;
  void listenForNotificationClicks() override;
  void startUpdates() override;
  void setTrayRetention(double seconds) override;
  void removeExpiredCopies(double olderThan, Date now) override;
  void removeClipboardLeftovers() override;
  void removeStaleWorkFolders() override;
  void setUpLoginItemOnce() override;
  std::unique_ptr<NotchController> makeNotchController() override;
  void registerOpenTrayShortcut(std::function<void()> action) override;
  void setScreenshotHandler(std::function<void(const ScreenshotOffer&)> handler) override;
  void startScreenshotWatcher() override;
  void stopScreenshotWatcher() override;
  WelcomeWindow* makeWelcomeWindow() override;
  void warmUpTextRecognition() override;

 private:
  class TrayRetention;
  class Welcome;

  ScreenshotWatcher& screenshotWatcher();
  // The clipboard port the watcher and the zones share.
  X11ClipboardPort& clipboard();

  std::unique_ptr<NotchDesktop> notchDesktop_;
  std::unique_ptr<TrayRetention> trayRetention_;
  std::unique_ptr<Welcome> welcome_;
  std::unique_ptr<BannerMemory> bannerMemory_;  // outlives the notifier that uses it
  std::unique_ptr<DBusNotifier> notifier_;
  QThreadPool pipelinePool_;
  std::unique_ptr<PipelineClosures> closures_;
  std::unique_ptr<GlobalShortcuts::X11Shortcuts> hotKeys_;
  std::unique_ptr<X11ClipboardPort> clipboard_;
  std::unique_ptr<InotifyScreenshotSource> screenshotFiles_;
  std::unique_ptr<ScreenshotWatcher> screenshotWatcher_;
};

}  // namespace velquin
