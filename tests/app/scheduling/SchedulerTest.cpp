// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scheduling/SystemScheduler.h"
#include "app/scheduling/TaskQueue.h"
#include "app/scheduling/VirtualScheduler.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

using namespace std::chrono_literals;

// Collects each task's name with the virtual time it ran at, so both order and timing can be
// compared.
struct RunLog {
  std::vector<std::string> names;
  std::vector<double> times;
};

// "c" is due at 2, "a" then "b" at 1, and a negative delay is treated as due immediately, at 0.
// Ties at 1 keep scheduling order. After advance(5) the clock sits at 5 even though the last task
// ran at 2, and an empty queue reports no next due time.
TEST(VirtualScheduler, RunsByDueTimeAndTiesInSchedulingOrder) {
  VirtualScheduler scheduler;
  QObject context;
  RunLog log;
  // Each closure copies its name but refers to the log and scheduler, which outlive every advance
  // call here.
  auto record = [&](std::string name) {
    return [&, name] {
      log.names.push_back(name);
      log.times.push_back(scheduler.now());
    };
  };
  scheduler.after(2, &context, record("c"));
  scheduler.after(1, &context, record("a"));
  scheduler.after(1, &context, record("b"));
  scheduler.after(-5, &context, record("now"));
  scheduler.advance(5);
  EXPECT_EQ(log.names, (std::vector<std::string>{"now", "a", "b", "c"}));
  EXPECT_EQ(log.times, (std::vector<double>{0, 1, 1, 2}));
  EXPECT_EQ(scheduler.now(), 5);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  EXPECT_EQ(scheduler.nextDueIn(), std::nullopt);
}

// after(0) only queues the task. It reports due in 0 seconds and runs on the next advance, even
// advance(0), after which the one-shot handle is inactive.
TEST(VirtualScheduler, AfterZeroNeverRunsInsideTheSchedulingCall) {
  VirtualScheduler scheduler;
  QObject context;
  int runs = 0;
  Scheduler::Handle handle = scheduler.after(0, &context, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(handle.isActive());
  EXPECT_EQ(scheduler.nextDueIn(), 0.0);
  scheduler.advance(0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(handle.isActive());
}

// A task run at time 1 queues one task due at 1.5, inside the advance window ending at 2, and one
// due at 6, outside it. Only the first runs. The second stays pending, due 6 - 2 = 4 seconds
// later.
TEST(VirtualScheduler, TaskScheduledDuringAdvanceAndDueInsideItRuns) {
  VirtualScheduler scheduler;
  QObject context;
  std::vector<double> times;
  scheduler.after(1, &context, [&] {
    times.push_back(scheduler.now());
    scheduler.after(0.5, &context, [&] { times.push_back(scheduler.now()); });
    scheduler.after(5, &context, [&] { times.push_back(scheduler.now()); });
  });
  scheduler.advance(2);
  EXPECT_EQ(times, (std::vector<double>{1, 1.5}));
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  EXPECT_EQ(scheduler.nextDueIn(), 4.0);
}

// A repeating task first runs one interval after scheduling, not at once. Over 3.5 seconds it runs
// at 1, 2 and 3, and the next run is 0.5 away.
TEST(VirtualScheduler, EveryRunsOnceAnIntervalAfterEachDueTime) {
  VirtualScheduler scheduler;
  QObject context;
  std::vector<double> times;
  scheduler.every(1, &context, [&] { times.push_back(scheduler.now()); });
  scheduler.advance(3.5);
  EXPECT_EQ(times, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(scheduler.nextDueIn(), 0.5);
}

// An interval of 0 is raised to 0.001. In 0.0105 seconds that gives runs at 0.001 through 0.010,
// ten in total.
TEST(VirtualScheduler, EveryHasAMinimumOfOneMillisecond) {
  VirtualScheduler scheduler;
  QObject context;
  int runs = 0;
  scheduler.every(0, &context, [&] { ++runs; });
  scheduler.advance(0.0105);
  EXPECT_EQ(runs, 10);
}

// Cancelling from inside the task's own run stops all later runs. A second cancel of the same
// handle is harmless.
TEST(VirtualScheduler, RepeatingTaskCancelledInItsOwnCallbackStops) {
  VirtualScheduler scheduler;
  QObject context;
  int runs = 0;
  Scheduler::Handle handle;
  handle = scheduler.every(1, &context, [&] {
    if (++runs == 2) {
      handle.cancel();
      handle.cancel();
    }
  });
  scheduler.advance(10);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(handle.isActive());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Destroying the context removes both its one-shot and repeating tasks at once. The task owned by
// another object stays, so one is pending and due at 3.
TEST(VirtualScheduler, DestroyedContextDropsItsTask) {
  VirtualScheduler scheduler;
  auto context = std::make_unique<QObject>();
  QObject other;
  int runs = 0;
  Scheduler::Handle once = scheduler.after(1, context.get(), [&] { ++runs; });
  Scheduler::Handle repeating = scheduler.every(1, context.get(), [&] { ++runs; });
  scheduler.after(3, &other, [] {});
  context.reset();
  EXPECT_FALSE(once.isActive());
  EXPECT_FALSE(repeating.isActive());
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  EXPECT_EQ(scheduler.nextDueIn(), 3.0);
  scheduler.advance(5);
  EXPECT_EQ(runs, 0);
}

// With a null context nothing is queued: the handle is inactive from the start and the callback
// never runs.
TEST(VirtualScheduler, NullContextSchedulesNothing) {
  VirtualScheduler scheduler;
  int runs = 0;
  Scheduler::Handle handle = scheduler.after(1, nullptr, [&] { ++runs; });
  scheduler.advance(2);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(handle.isActive());
}

// Letting a handle go out of scope does not cancel its task, so both tasks run. A handle kept
// after its scheduler is destroyed reports inactive and can still be cancelled harmlessly, as can
// a default-constructed handle.
TEST(VirtualScheduler, HandleOutlivesTheSchedulerAndDroppingItCancelsNothing) {
  QObject context;
  int runs = 0;
  Scheduler::Handle kept;
  {
    VirtualScheduler scheduler;
    kept = scheduler.after(1, &context, [&] { ++runs; });
    { Scheduler::Handle dropped = scheduler.after(1, &context, [&] { ++runs; }); }
    scheduler.advance(1);
    EXPECT_EQ(runs, 2);
    kept = scheduler.after(1, &context, [&] { ++runs; });
  }
  EXPECT_FALSE(kept.isActive());
  kept.cancel();
  Scheduler::Handle empty;
  empty.cancel();
  EXPECT_FALSE(empty.isActive());
}

// The wall clock starts at the given date and moves with advance. setWallNow resets only the wall
// clock, leaving now() at 10. A task due 5 seconds later then sees the new wall time plus 5.
TEST(VirtualScheduler, WallClockMovesWithTheContinuousClockAndSetWallNowMovesItAlone) {
  const Date noon = Date(Seconds(1'700'000'000.0));
  VirtualScheduler scheduler(noon);
  scheduler.advance(10);
  EXPECT_EQ(scheduler.wallNow(), noon + Seconds(10));
  scheduler.setWallNow(noon);
  EXPECT_EQ(scheduler.now(), 10);
  EXPECT_EQ(scheduler.wallNow(), noon);
  QObject context;
  Date seen;
  scheduler.after(5, &context, [&] { seen = scheduler.wallNow(); });
  scheduler.advance(7);
  EXPECT_EQ(seen, noon + Seconds(5));
  EXPECT_EQ(scheduler.wallNow(), noon + Seconds(7));
}

// A task due at 1 with a 1-second interval is taken late, at 10.
TEST(SchedulerTaskQueue, RepeatingTaskRunLateSkipsTheRunsItMissed) {
  TaskQueue queue;
  QObject context;
  int runs = 0;
  queue.add(1, 1, &context, [&] { ++runs; });
  const std::shared_ptr<ScheduledTask> task = queue.takeDue(10);
  ASSERT_NE(task, nullptr);
  queue.run(task, 10.5);  // due at 1, run at 10.5: the runs due at 2 ... 10 are skipped
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.earliestDue(), 11.0);
  // The next run is due at 11, so asking for tasks due by 10.9 yields nothing.
  EXPECT_EQ(queue.takeDue(10.9), nullptr);
  queue.run(queue.takeDue(11), 11);  // on time: the next is one interval later
  EXPECT_EQ(queue.earliestDue(), 12.0);
}

// Sets up the application once for the suite, because these tests spin a real event loop through
// runEventsUntil.
class SystemSchedulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }
};

// With real timers, nothing runs before control returns to the event loop. The 0.05 task runs
// exactly once and no earlier than 50 ms after start, measured on the scheduler's own clock. The
// handle cancelled before its 0.03 timer fired never runs.
TEST_F(SystemSchedulerTest, AfterFiresOnceAndACancelledHandleNever) {
  SystemScheduler scheduler;
  QObject context;
  int fired = 0;
  int cancelledRuns = 0;
  bool finished = false;
  Scheduler::Handle cancelled = scheduler.after(0.03, &context, [&] { ++cancelledRuns; });
  const double start = scheduler.now();
  double firedAt = 0;
  scheduler.after(0.05, &context, [&] {
    ++fired;
    firedAt = scheduler.now();
  });
  cancelled.cancel();
  // Tasks run in due order, so this one runs after any run of the two above.
  scheduler.after(0.3, &context, [&] { finished = true; });
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(test::runEventsUntil([&] { return finished; }));
  EXPECT_EQ(fired, 1);
  EXPECT_GE(firedAt - start, 0.05);
  EXPECT_EQ(cancelledRuns, 0);
}

// The repeating task cancels itself on its third run and queues a 0.1-second follower. A failed
// cancel would therefore show up as a fourth run before the loop stops.
TEST_F(SystemSchedulerTest, EveryRepeatsUntilCancelled) {
  SystemScheduler scheduler;
  QObject context;
  int runs = 0;
  bool finished = false;
  Scheduler::Handle handle;
  handle = scheduler.every(0.02, &context, [&] {
    if (++runs == 3) {
      handle.cancel();
      scheduler.after(0.1, &context, [&] { finished = true; });
    }
  });
  ASSERT_TRUE(test::runEventsUntil([&] { return finished; }));
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(handle.isActive());
}

// A zero-delay task queued from inside a running task waits until that callback returns, so
// "second" is logged before "third".
TEST_F(SystemSchedulerTest, AfterZeroScheduledFromATaskRunsOnALaterTurn) {
  SystemScheduler scheduler;
  QObject context;
  std::vector<std::string> order;
  scheduler.after(0, &context, [&] {
    order.push_back("first");
    scheduler.after(0, &context, [&] { order.push_back("third"); });
    order.push_back("second");
  });
  ASSERT_TRUE(test::runEventsUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

// Linux only: it reads the kernel's fdinfo entry for the scheduler's timer descriptor to check
// which clock the timer counts on. It also checks that now() agrees with CLOCK_BOOTTIME to within
// one second.
TEST_F(SystemSchedulerTest, TimerCountsOnTheClockThatIncludesSuspend) {
  SystemScheduler scheduler;
  ASSERT_GE(scheduler.timerDescriptor(), 0);
  QFile info(QString("/proc/self/fdinfo/%1").arg(scheduler.timerDescriptor()));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(info.readAll());
  EXPECT_TRUE(text.contains(QRegularExpression("clockid:\\s*7\\b"))) << text.toStdString();
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  EXPECT_NEAR(scheduler.now(), boot.tv_sec + boot.tv_nsec * 1e-9, 1.0);
}

}  // namespace
}  // namespace velquin
