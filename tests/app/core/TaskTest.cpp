// SPDX-License-Identifier: GPL-3.0-or-later
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/core/Task.h"
#include "app/scheduling/VirtualScheduler.h"
#include "support/CoreTestSupport.h"

namespace velquin {
namespace {

// Each test gets a fresh virtual scheduler whose time moves only when advance is called.
class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureCoreApplication(); }

  VirtualScheduler scheduler;
};

// Polls every 0.5 s until cancelled, recording the moment of each check.
Task poll(Scheduler& scheduler, std::vector<double>& checks) {
  // A task cancelled before its first wait ends without sleeping.
  if (isCancelled()) co_return;
  for (;;) {
    co_await sleepFor(scheduler, 0.5);
    checks.push_back(scheduler.now());
    if (isCancelled()) co_return;
  }
}

// At 1.2 s, part-way through the third wait, cancel cuts the wait short; the task resumes on the
// next scheduler turn, advance(0), records 1.2, sees the cancellation and ends, leaving nothing
// pending.
TEST_F(TaskTest, PollCancelledDuringItsWaitChecksOnceMoreThenEnds) {
  std::vector<double> checks;
  Task task = poll(scheduler, checks);
  scheduler.advance(1.0);
  EXPECT_EQ(checks, (std::vector<double>{0.5, 1.0}));

  scheduler.advance(0.2);
  task.cancel();
  EXPECT_TRUE(task.isCancelled());
  EXPECT_EQ(checks.size(), 2u) << "the cancelled wait resumes on a later turn, not inside cancel()";
  scheduler.advance(0);
  EXPECT_EQ(checks, (std::vector<double>{0.5, 1.0, 1.2}));
  EXPECT_TRUE(task.isFinished());
  scheduler.advance(5);
  EXPECT_EQ(checks.size(), 3u);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Each wait starts after the step's own 0.03 s, so ticks fall at 0.5, 1.03 and 1.56, and the last
// step ends at 1.59, inside the 2 s advance.
TEST_F(TaskTest, EachWaitStartsWhenTheStepBeforeItEnds) {
  std::vector<double> ticks;
  auto loop = [](Scheduler& scheduler, std::vector<double>& ticks) -> Task {
    for (int i = 0; i < 3; ++i) {
      co_await sleepFor(scheduler, 0.5);
      ticks.push_back(scheduler.now());
      co_await sleepFor(scheduler, 0.03);  // the step's own work
    }
  };
  Task task = loop(scheduler, ticks);
  scheduler.advance(2);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_DOUBLE_EQ(ticks[0], 0.5);
  EXPECT_DOUBLE_EQ(ticks[1] - ticks[0], 0.53);
  EXPECT_DOUBLE_EQ(ticks[2] - ticks[1], 0.53);
  EXPECT_TRUE(task.isFinished());
}

// The single worker blocks on the semaphore, so cancel happens while the job is still running. The
// result still arrives, and the body has to check isCancelled itself to avoid acting.
TEST_F(TaskTest, CancelledTaskAwaitingAWorkerSeesTheResultAndDoesNotAct) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QSemaphore release;
  std::optional<int> received;
  bool acted = false;
  bool sawCancel = false;
  auto body = [&]() -> Task {
    const int value = co_await onWorker(pool, [&release] {
      release.acquire();
      return 42;
    });
    received = value;
    if (isCancelled()) {
      sawCancel = true;
      co_return;
    }
    acted = true;
  };
  Task task = body();
  task.cancel();
  release.release();
  test::finishWorkerJobs(pool);
  EXPECT_EQ(received, 42);
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(acted);
  EXPECT_TRUE(task.isFinished());
}

// Two finishWorkerJobs calls are needed because the second job is only queued once the task has
// resumed from the first. The exception thrown on the worker is rethrown at the co_await on the
// GUI thread.
TEST_F(TaskTest, WorkerResultsAndErrorsComeBackOnTheGuiThread) {
  QThreadPool pool;
  QThread* const gui = QThread::currentThread();
  QThread* workerThread = nullptr;
  QThread* resumedOn = nullptr;
  std::optional<std::string> error;
  auto body = [&]() -> Task {
    workerThread = co_await onWorker(pool, [] { return QThread::currentThread(); });
    resumedOn = QThread::currentThread();
    try {
      co_await onWorker(pool, []() -> int { throw std::runtime_error("unreadable"); });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  };
  Task task = body();
  test::finishWorkerJobs(pool);
  test::finishWorkerJobs(pool);
  EXPECT_NE(workerThread, gui);
  EXPECT_EQ(resumedOn, gui);
  EXPECT_EQ(error, "unreadable");
  EXPECT_TRUE(task.isFinished());
}

// The first callback call does not resume the task inline but posts the resume, which
// sendPostedEvents then runs. Later calls, here 8 and 9 from another thread, are ignored.
TEST_F(TaskTest, CallbacksResumeThroughAQueuedCallAndOnlyOnce) {
  std::function<void(int)> done;
  std::optional<int> value;
  auto body = [&]() -> Task {
    value = co_await whenCalledBack<int>([&done](std::function<void(int)> callback) {
      done = std::move(callback);
    });
  };
  Task task = body();
  ASSERT_TRUE(done);
  done(7);
  EXPECT_FALSE(value) << "resumed inside the callback";
  done(8);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(task.isFinished());

  std::thread([&done] { done(9); }).join();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(value, 7);
}

TEST_F(TaskTest, VoidCallbackFromAnotherThread) {
  bool finished = false;
  std::function<void()> done;
  auto body = [&]() -> Task {
    co_await whenCalledBack<void>([&done](std::function<void()> callback) {
      done = std::move(callback);
    });
    finished = true;
  };
  Task task = body();
  // The thread gets its own copy of the callback; the resume is posted to the GUI thread and runs
  // at sendPostedEvents.
  std::thread([callback = done] { callback(); }).join();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(finished);
}

// Counts its own destruction, to see a coroutine's frame go away.
struct Witness {
  // Refers to a counter outside the coroutine, so the count survives the frame.
  int& destroyed;
  ~Witness() { ++destroyed; }
};

// With the handle gone, only the stored callback keeps the frame alive. Destroying that callback
// uncalled destroys the frame, and Witness with it, without running the code after the await.
TEST_F(TaskTest, TaskNobodyCanResumeIsDestroyedWithoutRunningOn) {
  int destroyed = 0;
  bool ranOn = false;
  std::function<void(int)> done;
  auto body = [&]() -> Task {
    Witness witness{destroyed};
    co_await whenCalledBack<int>([&done](std::function<void(int)> callback) {
      done = std::move(callback);
    });
    ranOn = true;
  };
  body();  // the handle is dropped at once; the pending callback keeps the task
  EXPECT_EQ(destroyed, 0);
  done = nullptr;  // the operation drops its callback uncalled
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(ranOn);
}

// Dropping the handle does not cancel the task: it goes on sleeping and checking.
TEST_F(TaskTest, DroppedHandleLetsASleepingTaskFinish) {
  std::vector<double> checks;
  {
    Task task = poll(scheduler, checks);
  }
  scheduler.advance(1.0);
  EXPECT_EQ(checks, (std::vector<double>{0.5, 1.0}));
}

// A QPointer becomes null when its object is deleted, so the wake after the owner is reset sees
// null and ends with no third action.
TEST_F(TaskTest, OwnerIsCheckedAfterEachResume) {
  auto owner = std::make_unique<QObject>();
  int actions = 0;
  auto body = [](QPointer<QObject> self, Scheduler& scheduler, int& actions) -> Task {
    for (;;) {
      co_await sleepFor(scheduler, 1);
      if (!self) co_return;
      ++actions;
    }
  };
  Task task = body(owner.get(), scheduler, actions);
  scheduler.advance(2);
  EXPECT_EQ(actions, 2);
  owner.reset();
  scheduler.advance(1);
  EXPECT_EQ(actions, 2);
  EXPECT_TRUE(task.isFinished());
}

// Cancelling twice is harmless. After cancel, the 60 s wait ends on the next turn, so two
// advance(0) calls suffice. A default-made Task counts as finished, and isCancelled is false
// outside any task.
TEST_F(TaskTest, CancelledBeforeItsWaitDoesNotWait) {
  bool resumed = false;
  auto body = [&](Scheduler& scheduler) -> Task {
    co_await sleepFor(scheduler, 0);  // lets the caller cancel first
    co_await sleepFor(scheduler, 60);
    resumed = isCancelled();
  };
  Task task = body(scheduler);
  task.cancel();
  task.cancel();
  scheduler.advance(0);
  scheduler.advance(0);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(task.isFinished());
  Task empty;
  empty.cancel();
  EXPECT_TRUE(empty.isFinished());
  EXPECT_FALSE(isCancelled()) << "outside a task";
}

// Cancelling the inner task wakes only the inner one, which sees true. The outer task reads false
// both before and after its own 2 s wait.
TEST_F(TaskTest, NestedTasksKeepTheirOwnCancellation) {
  std::vector<bool> innerSaw;
  Task inner;
  auto innerBody = [&](Scheduler& scheduler) -> Task {
    co_await sleepFor(scheduler, 1);
    innerSaw.push_back(isCancelled());
  };
  bool outerSaw = true;
  auto outerBody = [&](Scheduler& scheduler) -> Task {
    co_await sleepFor(scheduler, 0.5);
    inner = innerBody(scheduler);
    outerSaw = isCancelled();
    co_await sleepFor(scheduler, 2);
    outerSaw = isCancelled();
  };
  Task outer = outerBody(scheduler);
  scheduler.advance(0.6);
  EXPECT_FALSE(outerSaw);
  inner.cancel();
  scheduler.advance(0);
  EXPECT_EQ(innerSaw, (std::vector<bool>{true}));
  scheduler.advance(3);
  EXPECT_FALSE(outerSaw);
}

}  // namespace
}  // namespace velquin
