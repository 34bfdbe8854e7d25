// SPDX-License-Identifier: GPL-3.0-or-later
// What an updater tells the program, on the GUI thread, as a check goes on.
//
// - willInstallUpdateOnQuit: `item` is downloaded and verified and will be
//   installed when the program quits; `installNow` installs it at once (and
//   restarts). Answers whether the program handles the immediate installation.
// - didFinishUpdateCycle: after every check, completed or not.
// - shouldHandleShowingScheduledUpdate: a scheduled check found `item`; false
//   leaves showing it to the program.
// - willHandleShowingUpdate: `updaterShows` is true when the updater shows the
//   update itself; `stage` 0 means not downloaded, any other stage downloaded.
// - didReceiveUserAttention: the updater's own window shows `item`.
// - willFinishUpdateSession: that window closed.
#pragma once

#include <functional>

#include "app/updates/UpdateItem.h"

namespace velquin {

class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;

  virtual bool willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) = 0;
  virtual void didFinishUpdateCycle() = 0;
  virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
  virtual void willHandleShowingUpdate(bool updaterShows, const UpdateItem& item, int stage) = 0;
  virtual void didReceiveUserAttention(const UpdateItem& item) = 0;
  virtual void willFinishUpdateSession() = 0;
};

}  // namespace velquin
