// SPDX-License-Identifier: GPL-3.0-or-later
// A Scheduler whose clocks move only when told to, for tests.
//
// The continuous clock starts at 0 and the wall clock at the Date given (the Unix
// epoch by default); both move together. advance(seconds) runs, in order, every
// task due by the new time, tasks scheduled meanwhile included; while a task runs,
// both clocks read its due time. Afterwards they read the new time. setWallNow()
// moves the wall clock alone. No event loop is needed or used.
#pragma once

#include <atomic>
#include <optional>

#include "app/scheduling/Scheduler.h"
#include "app/scheduling/TaskQueue.h"

namespace velquin {

class VirtualScheduler final : public Scheduler {
 public:
  explicit VirtualScheduler(Date wallStart = Date());

  double now() const override;
  Date wallNow() const override;

  Handle after(double seconds, QObject* context, std::function<void()> fn) override;
  Handle every(double interval, QObject* context, std::function<void()> fn) override;

  void advance(double seconds);
  void setWallNow(Date date);

  std::size_t pendingCount() const;
  // Seconds from now to the earliest pending task; nothing when none is pending.
  std::optional<double> nextDueIn();

 private:
  void setNow(double seconds);

  TaskQueue queue_;
  std::atomic<double> now_{0};
  std::atomic<double> wallOffset_;  // wall clock minus continuous clock, in seconds
};

}  // namespace velquin
