// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scheduling/TaskQueue.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace velquin {

// The flag is what stops run() from requeueing a repeating task that cancels itself from its own
// callback, where queue is already null. A task no longer held anywhere fails to lock and nothing
// happens.
void Scheduler::Handle::cancel() {
  if (const std::shared_ptr<ScheduledTask> task = task_.lock()) {
    task->cancelled = true;
    if (task->queue != nullptr) {
      task->queue->remove(*task);
    }
  }
}

bool Scheduler::Handle::isActive() const {
  const std::shared_ptr<ScheduledTask> task = task_.lock();
  // A task freed after its last run also fails to lock and reads as inactive.
  return task && !task->cancelled && !task->finished && !task->context.isNull();
}

// Clearing the back-pointers means a later cancel() only sets the flag and never calls into a
// destroyed queue.
TaskQueue::~TaskQueue() {
  for (auto& [key, task] : tasks_) {
    task->queue = nullptr;
  }
}

Scheduler::Handle TaskQueue::add(double due, double interval, QObject* context,
                                 std::function<void()> fn) {
  // The default handle holds no task, so isActive() is false and cancel() does nothing.
  if (context == nullptr || !fn) {
    return Scheduler::Handle();
  }
  auto task = std::make_shared<ScheduledTask>();
  // A zero or negative interval makes a one-shot task.
  task->interval = interval > 0 ? std::max(interval, minimumInterval) : 0;
  task->context = context;
  task->fn = std::move(fn);
  Scheduler::Handle handle(task);
  insert(std::move(task), due);
  return handle;
}

void TaskQueue::insert(std::shared_ptr<ScheduledTask> task, double due) {
  // Every insert, requeues included, takes a fresh sequence, so keys are unique and equal due
  // times keep their insertion order.
  task->key = {due, sequence_++};
  task->queue = this;
  tasks_.emplace(task->key, std::move(task));
}

void TaskQueue::remove(ScheduledTask& task) {
  const auto found = tasks_.find(task.key);
  // Erases only when the entry at that key is this very task; a task not waiting in this queue is
  // left alone.
  if (found != tasks_.end() && found->second.get() == &task) {
    task.queue = nullptr;
    tasks_.erase(found);
  }
}

// Only dead tasks at the front are dropped; deeper ones stay until they reach the front or are met
// by takeDue.
void TaskQueue::dropDeadFront() {
  while (!tasks_.empty() && tasks_.begin()->second->context.isNull()) {
    tasks_.begin()->second->queue = nullptr;
    tasks_.erase(tasks_.begin());
  }
}

// The scan stops at the first task due after horizon, since the map is sorted by due time. Dead
// tasks met on the way are erased; live ones at or above sequenceLimit stay queued and are stepped
// over.
std::shared_ptr<ScheduledTask> TaskQueue::takeDue(double horizon, std::uint64_t sequenceLimit) {
  for (auto it = tasks_.begin(); it != tasks_.end() && it->first.first <= horizon;) {
    std::shared_ptr<ScheduledTask> task = it->second;
    if (task->context.isNull()) {
      task->queue = nullptr;
      it = tasks_.erase(it);
      continue;
    }
    if (it->first.second >= sequenceLimit) {
      ++it;
      continue;
    }
    task->queue = nullptr;
    tasks_.erase(it);
    // Set before the callback runs, so isActive() is already false while a one-shot task runs.
    task->finished = task->interval == 0;
    return task;
  }
  return nullptr;
}

void TaskQueue::run(const std::shared_ptr<ScheduledTask>& task, double now) {
  task->fn();
  // No requeue when the callback cancelled the task, its context died, or the task is already back
  // in a queue.
  if (task->interval == 0 || task->cancelled || task->context.isNull() || task->queue != nullptr) {
    return;
  }
  // Example: interval 10, ran for 100, now 135. 110 has passed, so next = 100 + (floor(35 / 10) +
  // 1) × 10 = 140. The second check covers floating-point results that land at or below now.
  const double ranFor = task->key.first;
  double next = ranFor + task->interval;
  if (next <= now) {
    next = ranFor + (std::floor((now - ranFor) / task->interval) + 1) * task->interval;
    if (next <= now) {
      next += task->interval;
    }
  }
  insert(task, next);
}

// Dropping dead tasks first means the time returned belongs to a live task.
std::optional<double> TaskQueue::earliestDue() {
  dropDeadFront();
  if (tasks_.empty()) {
    return std::nullopt;
  }
  return tasks_.begin()->first.first;
}

// Cancelled tasks have already been removed, so only tasks whose context is gone need filtering
// here.
std::size_t TaskQueue::pendingCount() const {
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& item) {
    return !item.second->context.isNull();
  }));
}

}  // namespace velquin
