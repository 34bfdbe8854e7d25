// SPDX-License-Identifier: GPL-3.0-or-later
// Cooperative coroutines on the GUI thread.
//
// A function returning Task is a coroutine that starts at once and runs on the
// GUI thread until its first co_await. It can await:
// - sleepFor(scheduler, seconds): resumes at the scheduler's now() + seconds,
//   measured from the moment of the await (a loop of sleeps drifts by its own
//   running time instead of keeping a fixed rate);
// - onWorker(pool, fn): runs fn on a QThreadPool and gives its result (or throws
//   what fn threw) back on the GUI thread;
// - whenCalledBack<T>(start): calls start with a one-shot callback taking a T (or
//   nothing for void) that may be called from any thread; gives the value.
// Every resumption after a worker or a callback arrives through a queued call on
// the GUI thread, never inside the call that completes it.
//
// cancel() only sets a flag, and wakes a suspended sleep at once (through the
// scheduler, on a later turn); the code after each await checks isCancelled(),
// which answers for the task that is running. An interrupted wait is not an
// error. A worker job is never stopped: its result still arrives, and the
// awaiter sees the flag. A coroutine that owns nothing checks its owner, held as
// a QPointer, after every await.
//
// A task lives until it finishes, as long as something will resume it: a pending
// sleep, job or callback, or a Task handle. When none is left (the scheduler or the
// callback's holder dropped it) the coroutine is destroyed without running further.
// The scheduler must outlive the sleeps of its tasks. Handles are copyable;
// dropping one stops nothing. An exception that leaves a task's body ends the
// program: a task catches what it awaits.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/scheduling/Scheduler.h"

namespace velquin {

class Task {
 public:
  struct State;
  struct promise_type;

  // An empty task: finished, and cancelling it does nothing.
  Task() = default;

  void cancel();
  bool isCancelled() const;
  bool isFinished() const;

 private:
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

struct Task::State : std::enable_shared_from_this<Task::State> {
  std::coroutine_handle<promise_type> handle;
  bool cancelled = false;
  bool finished = false;
  std::function<void()> interrupt;  // wakes a pending sleep early
  State* resumedFrom = nullptr;     // the task running when this one was resumed
  QObject anchor;                   // context of its timers and queued resumptions

  ~State();
  // Runs the coroutine until its next await or its end.
  void resume();
  // Marks this task as the running one; suspended() undoes it.
  void entered();
  void suspended();
};

struct Task::promise_type {
  State* state = nullptr;

  Task get_return_object();
  auto initial_suspend() {
    struct Enter {
      State* state;
      bool await_ready() const noexcept { return true; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept { state->entered(); }
    };
    return Enter{state};
  }
  auto final_suspend() noexcept {
    struct Finish {
      State* state;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> handle) const noexcept {
        state->finished = true;
        state->interrupt = {};
        state->suspended();
        state->handle = {};
        handle.destroy();
      }
      void await_resume() const noexcept {}
    };
    return Finish{state};
  }
  void return_void() {}
  void unhandled_exception() { std::terminate(); }
};

// Whether the task that is running now was cancelled; false outside a task.
bool isCancelled();

namespace task_detail {

Task::State& stateOf(std::coroutine_handle<Task::promise_type> handle);

// Resumes `state` on the GUI thread through a queued call.
void resumeQueued(std::shared_ptr<Task::State> state);

template <typename T>
using Outcome = std::variant<std::monostate, std::conditional_t<std::is_void_v<T>, std::monostate, T>,
                             std::exception_ptr>;

// The one-shot callback that hands a T (or nothing) back.
template <typename T>
struct CallbackOf {
  using type = std::function<void(T)>;
};
template <>
struct CallbackOf<void> {
  using type = std::function<void()>;
};

template <typename T>
T unwrap(Outcome<T>& outcome) {
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  if constexpr (!std::is_void_v<T>) return std::move(std::get<1>(outcome));
}

}  // namespace task_detail

struct SleepAwaiter {
  Scheduler& scheduler;
  double seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> handle);
  void await_resume() const noexcept {}
};

inline SleepAwaiter sleepFor(Scheduler& scheduler, double seconds) {
  return SleepAwaiter{scheduler, seconds};
}

template <typename Fn>
struct WorkerAwaiter {
  using Result = std::invoke_result_t<Fn&>;

  QThreadPool& pool;
  Fn fn;
  task_detail::Outcome<Result> outcome;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> handle) {
    Task::State& state = task_detail::stateOf(handle);
    state.suspended();
    pool.start([this, strong = state.shared_from_this()]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          fn();
          outcome.template emplace<1>();
        } else {
          outcome.template emplace<1>(fn());
        }
      } catch (...) {
        outcome.template emplace<2>(std::current_exception());
      }
      task_detail::resumeQueued(std::move(strong));
    });
  }
  Result await_resume() { return task_detail::unwrap<Result>(outcome); }
};

template <typename Fn>
WorkerAwaiter<Fn> onWorker(QThreadPool& pool, Fn fn) {
  return WorkerAwaiter<Fn>{pool, std::move(fn), {}};
}

template <typename T>
struct CallbackAwaiter {
  using Done = typename task_detail::CallbackOf<T>::type;

  std::function<void(Done)> start;
  task_detail::Outcome<T> outcome;

  // Holds the task until the callback comes, so a callback dropped uncalled
  // releases it; a second call finds it empty and does nothing.
  struct Slot {
    std::mutex mutex;
    std::shared_ptr<Task::State> state;
    CallbackAwaiter* awaiter;
  };

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> handle) {
    Task::State& state = task_detail::stateOf(handle);
    state.suspended();
    auto slot = std::make_shared<Slot>();
    slot->state = state.shared_from_this();
    slot->awaiter = this;
    auto deliver = [slot](auto&&... value) {
      std::shared_ptr<Task::State> strong;
      {
        std::lock_guard lock(slot->mutex);
        strong = std::move(slot->state);
        if (!strong) return;
        slot->awaiter->outcome.template emplace<1>(std::forward<decltype(value)>(value)...);
      }
      task_detail::resumeQueued(std::move(strong));
    };
    if constexpr (std::is_void_v<T>) {
      start(Done([deliver]() { deliver(); }));
    } else {
      start(Done([deliver](T value) { deliver(std::move(value)); }));
    }
  }
  T await_resume() { return task_detail::unwrap<T>(outcome); }
};

template <typename T>
CallbackAwaiter<T> whenCalledBack(std::function<void(typename CallbackAwaiter<T>::Done)> start) {
  return CallbackAwaiter<T>{std::move(start), {}};
}

}  // namespace velquin
