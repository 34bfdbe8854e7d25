// SPDX-License-Identifier: GPL-3.0-or-later
// The updater the program drives: its stored settings, its schedule and its
// user-started check, which shows the updater's own dialog.
//
// Nothing starts before start(). canCheckForUpdates is true while a new check
// may start; the handler set by onCanCheckForUpdatesChanged runs on the GUI
// thread whenever it may have changed. hasFeed is false in a build without a
// usable update feed: nothing is ever checked, and a check the user asks for
// says so instead (so it may always be asked for). lastUpdateCheckDate is the end of the
// last completed check, if any. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include "library/tray/Date.h"

namespace velquin {

class UpdaterDelegate;

class UpdaterBackend {
 public:
  virtual ~UpdaterBackend() = default;

  virtual void setDelegate(UpdaterDelegate* delegate) = 0;
  virtual void onCanCheckForUpdatesChanged(std::function<void()> handler) = 0;

  virtual bool hasFeed() const = 0;
  virtual void start() = 0;
  virtual bool canCheckForUpdates() const = 0;
  virtual void checkForUpdates() = 0;

  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
  virtual bool automaticallyDownloadsUpdates() const = 0;
  virtual void setAutomaticallyDownloadsUpdates(bool downloads) = 0;

  virtual std::optional<Date> lastUpdateCheckDate() const = 0;
};

}  // namespace velquin
