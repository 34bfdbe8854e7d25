// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/Task.h"

namespace velquin {
namespace {

// The task whose code runs now on the GUI thread.
thread_local Task::State* runningTask = nullptr;

}  // namespace

// The promise's raw state pointer is set here, before initial_suspend's Enter runs, because
// Enter::await_resume reads it at once; the shared State owns the frame and the returned Task
// shares it.
Task Task::promise_type::get_return_object() {
  auto created = std::make_shared<State>();
  created->handle = std::coroutine_handle<promise_type>::from_promise(*this);
  state = created.get();
  return Task(std::move(created));
}

// Only a frame that never finished is destroyed here, since Finish clears handle before destroying
// its frame.
Task::State::~State() {
  if (handle) handle.destroy();
}

void Task::State::resume() {
  // A queued resumption that arrives after the task ended finds it finished and does nothing.
  if (!handle || finished) return;
  entered();
  handle.resume();
}

void Task::State::entered() {
  // The running tasks form a stack: a task started inside another restores the outer one as
  // running when it suspends.
  resumedFrom = runningTask;
  runningTask = this;
}

void Task::State::suspended() { runningTask = resumedFrom; }

void Task::cancel() {
  if (!state_ || state_->finished || state_->cancelled) return;
  state_->cancelled = true;
  // The interrupt is emptied before it runs, so a second cancel cannot wake the sleep twice.
  if (std::function<void()> wake = std::exchange(state_->interrupt, {})) wake();
}

bool Task::isCancelled() const { return state_ && state_->cancelled; }

bool Task::isFinished() const { return !state_ || state_->finished; }

bool isCancelled() { return runningTask && runningTask->cancelled; }

namespace task_detail {

Task::State& stateOf(std::coroutine_handle<Task::promise_type> handle) {
  return *handle.promise().state;
}

void resumeQueued(std::shared_ptr<Task::State> state) {
  QObject* anchor = &state->anchor;
  QMetaObject::invokeMethod(
      anchor, [strong = std::move(state)] { strong->resume(); }, Qt::QueuedConnection);
}

}  // namespace task_detail

void SleepAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> handle) {
  Task::State& state = task_detail::stateOf(handle);
  state.suspended();
  // A task cancelled before sleeping waits 0 s, so it still resumes on a later turn and never
  // inside this call.
  const double wait = state.cancelled ? 0.0 : seconds;
  Scheduler& clock = scheduler;
  Scheduler::Handle timer =
      clock.after(wait, &state.anchor, [strong = state.shared_from_this()] {
        strong->interrupt = {};
        strong->resume();
      });
  Task::State* raw = &state;
  // The raw pointer is used only while the state lives, since the timer's callback and Finish both
  // clear the interrupt. For example, cancelling a 5 s sleep cancels the timer and resumes after 0
  // s instead.
  state.interrupt = [&clock, timer, raw]() mutable {
    timer.cancel();
    clock.after(0, &raw->anchor, [strong = raw->shared_from_this()] { strong->resume(); });
  };
}

}  // namespace velquin
