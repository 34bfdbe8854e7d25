// SPDX-License-Identifier: GPL-3.0-or-later
// The services the launch sequence sets up, one call each, so the sequence itself
// (AppDelegate) can be run against recording doubles.
//
// GUI thread only, except warmUpTextRecognition(), which runs on the warm-up's own
// worker thread and must be safe there. settings() makes the program's settings
// on its first call (over the one settings store) and returns the same object
// afterwards. makeNotchController() returns the controller with its four pipeline
// closures set (onAccept, analyze, redact, onRedacted, in this order), not yet
// started; nullptr when this build has no notch windows. makeWelcomeWindow()
// returns the program's welcome window, made on first call; nullptr when this
// build has none.
#pragma once

#include <functional>
#include <memory>

#include "library/tray/Date.h"

namespace velquin {

class AppSettings;
class NotchController;
class SettingsStore;
struct ScreenshotOffer;

class WelcomeWindow {
 public:
  virtual ~WelcomeWindow() = default;
  virtual void show() = 0;
};

class LaunchSteps {
 public:
  virtual ~LaunchSteps() = default;

  virtual SettingsStore& defaults() = 0;
  virtual AppSettings& settings() = 0;
  virtual void listenForNotificationClicks() = 0;
  virtual void startUpdates() = 0;
  virtual void setTrayRetention(double seconds) = 0;
  virtual void removeExpiredCopies(double olderThan, Date now) = 0;
  virtual void removeClipboardLeftovers() = 0;
  // Removes the work folders of redactions that earlier runs did not finish.
  virtual void removeStaleWorkFolders() = 0;
  virtual void setUpLoginItemOnce() = 0;
  virtual std::unique_ptr<NotchController> makeNotchController() = 0;
  // Gives the shortcut module its services, then attaches `action` to "openTray".
  virtual void registerOpenTrayShortcut(std::function<void()> action) = 0;
  virtual void setScreenshotHandler(std::function<void(const ScreenshotOffer&)> handler) = 0;
  virtual void startScreenshotWatcher() = 0;
  virtual void stopScreenshotWatcher() = 0;
  virtual WelcomeWindow* makeWelcomeWindow() = 0;
  virtual void warmUpTextRecognition() = 0;
};

}  // namespace velquin
