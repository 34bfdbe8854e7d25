// SPDX-License-Identifier: GPL-3.0-or-later
// The program's Scheduler: CLOCK_BOOTTIME, which keeps counting while the machine
// is suspended, so a wait of a day ends a day later even across a suspend.
//
// One timerfd on CLOCK_BOOTTIME is armed at the absolute due time of the earliest
// task and watched by a QSocketNotifier on the thread that made the scheduler (the
// GUI thread). Each wake-up runs the tasks that were due at its moment and were
// scheduled before it; tasks they schedule for the same moment run on the next
// turn of the event loop, so a task that keeps rescheduling itself at once never
// starves the loop. When the timerfd cannot be made, tasks never run and now()
// still answers.
#pragma once

#include <memory>

#include "app/scheduling/Scheduler.h"
#include "app/scheduling/TaskQueue.h"

class QSocketNotifier;

namespace velquin {

class SystemScheduler final : public Scheduler {
 public:
  SystemScheduler();
  ~SystemScheduler() override;

  double now() const override;
  Date wallNow() const override;

  Handle after(double seconds, QObject* context, std::function<void()> fn) override;
  Handle every(double interval, QObject* context, std::function<void()> fn) override;

  // The timerfd's descriptor; -1 when it could not be made.
  int timerDescriptor() const { return timer_; }

 private:
  void runDue();
  void arm();

  TaskQueue queue_;
  int timer_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velquin
