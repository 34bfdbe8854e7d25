// SPDX-License-Identifier: GPL-3.0-or-later
// Timed work on the GUI thread, on a clock that keeps counting through suspend.
//
// now() is seconds on the continuous clock (it never goes back and counts the time
// the machine sleeps); wallNow() is the system clock. Both may be read from any
// thread; everything else belongs to the GUI thread.
//
// after(seconds, context, fn) runs fn once at now() + max(seconds, 0). every(interval,
// context, fn) runs fn at now() + interval, then one interval after each previous due
// time; a run that comes later than a whole interval skips the runs it missed
// instead of catching up in a burst. Intervals below 1 ms count as 1 ms.
//
// Tasks run on the GUI thread in order of due time, tasks due at the same moment in
// the order they were scheduled, and never inside the call that schedules them. The
// context object is required: once it is destroyed its task never runs again (a
// null context schedules nothing and gives an inactive handle).
//
// A Handle is a copyable value. cancel() stops the task for good; it may be called
// from the task's own callback, more than once, and after the scheduler is gone.
// isActive() is true while the task may still run. Dropping a handle cancels
// nothing.
#pragma once

#include <functional>
#include <memory>

#include "library/tray/Date.h"

class QObject;

namespace velquin {

struct ScheduledTask;

class Scheduler {
 public:
  class Handle {
   public:
    Handle() = default;
    explicit Handle(std::weak_ptr<ScheduledTask> task) : task_(std::move(task)) {}

    void cancel();
    bool isActive() const;

   private:
    std::weak_ptr<ScheduledTask> task_;
  };

  virtual ~Scheduler() = default;

  virtual double now() const = 0;
  virtual Date wallNow() const = 0;

  virtual Handle after(double seconds, QObject* context, std::function<void()> fn) = 0;
  virtual Handle every(double interval, QObject* context, std::function<void()> fn) = 0;
};

}  // namespace velquin
