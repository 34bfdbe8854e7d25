// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a drag of files is under way anywhere on the X11 desktop.
//
// After start() (a second call does nothing), every new owner of the drag
// selection is looked at, unless a file drag is already active or the change
// count equals the baseline: a drag out of this program's own windows, a change
// while the left button is up, and a type list without "text/uri-list" or
// "x-special/gnome-icon-list" are not file drags (the baseline stays); a list
// with either is one. An owner without a list is asked again every 0.12 s,
// since a source may write its list just after taking the selection: once a list
// appears while the button is still held and no newer owner came, a list with
// either type is a file drag and any other list is not; still no list after
// typeListAttempts asks (a drag of one custom type that never publishes its
// types) reports nothing. A source offering three types or fewer publishes no
// list at all, so on every ask without one the owner itself is asked for its
// targets: a file type among them is a file drag; when it gives no targets, a
// conversion to "text/uri-list" that yields only local file URLs is one too. The
// asks go on over typeListAttempts looks (about two seconds), for a source that
// answers only once the drag has moved on. (A Qt source answers only a request
// stamped with the time of its own last position message; the event source asks
// at the times of the pointer's latest motions too.)
// A file drag sets the state to active: "File drag started" is logged in the
// "drag" category and onChange(true) runs; then the left button is polled every
// 0.12 s on the scheduler, and its release calls end(). end() stops the poll,
// records the change count as the baseline and, when a drag was active, logs
// "File drag ended" and runs onChange(false). stop() stops watching and then
// calls end(). GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>

#include "app/notch/DesktopPorts.h"
#include "app/scheduling/Scheduler.h"
#include "app/linux/DragEventSource.h"

namespace velquin {

class DragWatcher final : public QObject, public DragWatching {
 public:
  static constexpr double releasePollSeconds = 0.12;
  static constexpr double typeListGraceSeconds = 0.12;
  static constexpr int typeListAttempts = 16;

  DragWatcher(Scheduler& scheduler, DragEventSource& source, QObject* parent = nullptr);
  ~DragWatcher() override;

  void start() override;
  void stop() override;
  void end();
  bool isFileDragActive() const { return active_; }

 private:
  void changed(const DragSelectionChange& change);
  void confirmWithoutList(int attemptsLeft);
  bool ownerOffersFiles() const;
  void begin();
  void setActive(bool active);

  Scheduler& scheduler_;
  DragEventSource& source_;
  bool watching_ = false;
  bool active_ = false;
  std::int64_t baseline_ = 0;
  Scheduler::Handle releasePoll_;
  Scheduler::Handle confirm_;
};

}  // namespace velquin
