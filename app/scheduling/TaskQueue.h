// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered queue of timed tasks behind every Scheduler.
//
// Tasks are kept by (due time, scheduling sequence), so equal due times keep the
// order in which they were scheduled. A cancelled task leaves the queue at once; a
// task whose context object is gone is skipped and dropped when met. run() calls a
// task taken with takeDue() and puts a repeating one back at its next due time:
// one interval after the due time it ran for, or, when that moment has already
// passed, the first later multiple of the interval (missed runs are skipped).
// The queue itself reads no clock: callers pass the moments. GUI thread only.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/scheduling/Scheduler.h"

namespace velquin {

class TaskQueue;

struct ScheduledTask {
  using Key = std::pair<double, std::uint64_t>;  // due time, scheduling sequence

  Key key;
  double interval = 0;  // 0 for a task that runs once
  QPointer<QObject> context;
  std::function<void()> fn;
  TaskQueue* queue = nullptr;  // set while the task waits in a queue
  bool cancelled = false;
  bool finished = false;  // a one-shot task that has been taken to run
};

class TaskQueue {
 public:
  static constexpr double minimumInterval = 0.001;
  static constexpr std::uint64_t anySequence = std::numeric_limits<std::uint64_t>::max();

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  ~TaskQueue();

  // Queues fn at `due`; interval 0 runs it once, else it repeats (at least 1 ms).
  Scheduler::Handle add(double due, double interval, QObject* context, std::function<void()> fn);

  // The next sequence number; tasks scheduled from now on have it or a later one.
  std::uint64_t nextSequence() const { return sequence_; }

  // Takes out the first live task due at or before `horizon` whose sequence is
  // below `sequenceLimit`; nothing when there is none.
  std::shared_ptr<ScheduledTask> takeDue(double horizon, std::uint64_t sequenceLimit = anySequence);

  // Calls a task from takeDue() and requeues it when it repeats; `now` decides
  // which repeats were missed.
  void run(const std::shared_ptr<ScheduledTask>& task, double now);

  // The due time of the earliest live task.
  std::optional<double> earliestDue();

  // Live tasks waiting (not cancelled, context alive).
  std::size_t pendingCount() const;

  void remove(ScheduledTask& task);

 private:
  void insert(std::shared_ptr<ScheduledTask> task, double due);
  void dropDeadFront();

  std::map<ScheduledTask::Key, std::shared_ptr<ScheduledTask>> tasks_;
  std::uint64_t sequence_ = 0;
};

}  // namespace velquin
