// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scheduling/SystemScheduler.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace velquin {
namespace {

// Turns an absolute due time in seconds into the timespec that timerfd_settime takes; 2.5 becomes
// 2 s and 500000000 ns.
timespec toTimespec(double seconds) {
  seconds = std::max(seconds, 1e-9);  // an all-zero value would disarm the timer
  timespec value{};
  value.tv_sec = static_cast<time_t>(std::floor(seconds));
  value.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  // The floating-point product can round up to a whole second; carrying it keeps tv_nsec below one
  // second, the range timerfd_settime accepts.
  if (value.tv_nsec >= 1000000000L) {
    value.tv_sec += 1;
    value.tv_nsec = 0;
  }
  return value;
}

}  // namespace

// Non-blocking, so the read in runDue never waits. When timerfd_create fails, timer_ stays
// negative, no notifier is made and arm() does nothing.
SystemScheduler::SystemScheduler()
    : timer_(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (timer_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(timer_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { runDue(); });
  }
}

SystemScheduler::~SystemScheduler() {
  // The notifier goes first so it never watches a descriptor that has already been closed.
  notifier_.reset();
  if (timer_ >= 0) {
    ::close(timer_);
  }
}

double SystemScheduler::now() const {
  timespec value{};
  ::clock_gettime(CLOCK_BOOTTIME, &value);
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) * 1e-9;
}

Date SystemScheduler::wallNow() const {
  return currentDate();
}

Scheduler::Handle SystemScheduler::after(double seconds, QObject* context,
                                         std::function<void()> fn) {
  // A null context or empty fn yields an inactive handle. Re-arming moves the timer to whatever is
  // now earliest.
  Handle handle = queue_.add(now() + std::max(seconds, 0.0), 0, context, std::move(fn));
  arm();
  return handle;
}

Scheduler::Handle SystemScheduler::every(double interval, QObject* context,
                                         std::function<void()> fn) {
  const double step = std::max(interval, TaskQueue::minimumInterval);
  Handle handle = queue_.add(now() + step, step, context, std::move(fn));
  arm();
  return handle;
}

void SystemScheduler::runDue() {
  std::uint64_t expirations = 0;
  // Reading the expiration count drains the descriptor so the notifier stops firing. An
  // interrupted read is retried; on a non-blocking descriptor with nothing to read, the loop
  // simply ends.
  while (::read(timer_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
  }
  const double moment = now();
  // Tasks scheduled by the callbacks below, and repeating tasks put back by run(), get this
  // sequence or a later one, so they wait for the next wake-up instead of running in this pass.
  const std::uint64_t scheduledBefore = queue_.nextSequence();
  while (const std::shared_ptr<ScheduledTask> task = queue_.takeDue(moment, scheduledBefore)) {
    // The clock is read again for each task because earlier callbacks take time, and run() uses it
    // to skip missed repeats.
    queue_.run(task, now());
  }
  arm();
}

void SystemScheduler::arm() {
  if (timer_ < 0) {
    return;
  }
  itimerspec setting{};
  // With an empty queue it_value stays all zero, which disarms the timer. The due time is absolute
  // on CLOCK_BOOTTIME, the same clock now() reads, so a time already past fires at once.
  if (const std::optional<double> due = queue_.earliestDue()) {
    setting.it_value = toTimespec(*due);
  }
  ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace velquin
