// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scheduling/VirtualScheduler.h"

#include <algorithm>

namespace velquin {

// The offset is the start date's count since the epoch minus a continuous clock of 0; wallNow()
// adds it back and builds the Date through Seconds.
VirtualScheduler::VirtualScheduler(Date wallStart)
    : wallOffset_(wallStart.time_since_epoch().count()) {}

double VirtualScheduler::now() const {
  return now_.load();
}

Date VirtualScheduler::wallNow() const {
  return Date(Seconds(now_.load() + wallOffset_.load()));
}

Scheduler::Handle VirtualScheduler::after(double seconds, QObject* context,
                                          std::function<void()> fn) {
  // Nothing is armed here: tasks run only inside advance().
  return queue_.add(now() + std::max(seconds, 0.0), 0, context, std::move(fn));
}

Scheduler::Handle VirtualScheduler::every(double interval, QObject* context,
                                          std::function<void()> fn) {
  const double step = std::max(interval, TaskQueue::minimumInterval);
  return queue_.add(now() + step, step, context, std::move(fn));
}

void VirtualScheduler::advance(double seconds) {
  const double target = now() + std::max(seconds, 0.0);
  // With no sequence limit, tasks scheduled during a callback still run if they are due by target.
  // For example, every(3) followed by advance(10) runs at 3, 6 and 9, and the clock then reads 10.
  while (const std::shared_ptr<ScheduledTask> task = queue_.takeDue(target)) {
    // The max keeps the clock from ever moving backward.
    setNow(std::max(now(), task->key.first));
    queue_.run(task, now());
  }
  setNow(target);
}

void VirtualScheduler::setWallNow(Date date) {
  // Recomputing the offset against the current continuous time makes wallNow() return date now;
  // later advances move both clocks together.
  wallOffset_.store(date.time_since_epoch().count() - now());
}

void VirtualScheduler::setNow(double seconds) {
  now_.store(seconds);
}

std::size_t VirtualScheduler::pendingCount() const {
  return queue_.pendingCount();
}

std::optional<double> VirtualScheduler::nextDueIn() {
  const std::optional<double> due = queue_.earliestDue();
  if (!due) {
    return std::nullopt;
  }
  // A task that is already due, such as after(0) before any advance, reports 0 rather than a
  // negative wait.
  return std::max(*due - now(), 0.0);
}

}  // namespace velquin
