// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "library/analysis/PageWorkers.h"

namespace velquin {
namespace {

// What one run saw: the calls on the calling thread in their order, and the
// high-water marks of pages being read and of pages started but not yet used.
struct Observed {
  std::vector<std::string> calls;
  // This counts how many times each page's reader ran; each count must end at 1.
  std::vector<int> readsPerPage;
  // This counts calls to the reader factory.
  int readers = 0;
  int mostReadsAtOnce = 0;
  // A page is "in hand" from the start of its read until its use, which can come long after the
  // read ends.
  int mostPagesInHand = 0;
  bool everyCallOnCallingThread = true;
};

Observed runPages(int pageCount, int workers) {
  Observed observed;
  // Negative counts are clamped to 0, so the vector is never sized from a negative number.
  observed.readsPerPage.assign(static_cast<std::size_t>(std::max(pageCount, 0)), 0);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  int reading = 0;
  int inHand = 0;
  PageWorkers::forEachInOrder(
      pageCount, workers,
      [&](int) {
        std::lock_guard lock(mutex);
        ++observed.readers;
        // The returned reader captures locals by reference, which is valid because forEachInOrder
        // returns before runPages does.
        return [&](int page) {
          {
            std::lock_guard lock(mutex);
            ++observed.readsPerPage[static_cast<std::size_t>(page)];
            observed.mostReadsAtOnce = std::max(observed.mostReadsAtOnce, ++reading);
            observed.mostPagesInHand = std::max(observed.mostPagesInHand, ++inHand);
          }
          // The result is the page's square, so each use can be checked against its page.
          const int square = page * page;
          std::lock_guard lock(mutex);
          // `reading` drops as soon as the read ends, while `inHand` drops only when the page is
          // used.
          --reading;
          return square;
        };
      },
      [&](int page) {
        // The expected trace is page order, "before n" then "use n = n²", so any reordering or
        // off-thread call is seen.
        observed.everyCallOnCallingThread &= std::this_thread::get_id() == caller;
        observed.calls.push_back("before " + std::to_string(page));
      },
      [&](int page, int square) {
        observed.everyCallOnCallingThread &= std::this_thread::get_id() == caller;
        observed.calls.push_back("use " + std::to_string(page) + " = " + std::to_string(square));
        // The lock is needed because readers on other threads update `inHand` too.
        std::lock_guard lock(mutex);
        --inHand;
      });
  return observed;
}

TEST(PageWorkers, ResultsAreUsedInPageOrderWhateverTheWorkerCount) {
  // Zero pages is included; it must produce no calls.
  for (const int pageCount : {0, 1, 2, 7, 60}) {
    std::vector<std::string> expected;
    for (int page = 0; page < pageCount; ++page) {
      expected.push_back("before " + std::to_string(page));
      expected.push_back("use " + std::to_string(page) + " = " + std::to_string(page * page));
    }
    for (const int workers : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::to_string(pageCount) + " pages, " + std::to_string(workers) + " workers");
      const Observed observed = runPages(pageCount, workers);
      EXPECT_EQ(observed.calls, expected);
      EXPECT_TRUE(observed.everyCallOnCallingThread);
      EXPECT_TRUE(std::all_of(observed.readsPerPage.begin(), observed.readsPerPage.end(),
                              [](int reads) { return reads == 1; }));
      // At most one reader per worker and per page; with zero pages up to one reader is still
      // allowed.
      EXPECT_LE(observed.readers, std::max(1, std::min(workers, pageCount)));
      EXPECT_LE(observed.mostReadsAtOnce, workers);
      // The window holds 2 × workers pages; the page being used has left it.
      EXPECT_LE(observed.mostPagesInHand, 2 * workers + 1);
    }
  }
}

// Blocks the pages that wait on it until it is opened.
class Gate {
 public:
  // The flag is set under the lock before notifying, so a waiter cannot miss the opening.
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wake-ups and lets a call made after open() return at
    // once.
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(PageWorkers, TheFirstFailingPageInPageOrderDecidesEvenWhenALaterOneFailsFirst) {
  Gate laterPageFailed;
  std::vector<int> used;
  std::vector<int> announced;
  std::atomic<int> reading{0};
  try {
    // Forty pages on four workers. Page 3 blocks until page 6 has thrown, so the later page fails
    // first in time. The test relies on page 6 being started while page 3 waits.
    PageWorkers::forEachInOrder(
        40, 4,
        [&](int) {
          return [&](int page) {
            ++reading;
            // The destructor lowers `reading` whether the read returns or throws.
            struct Done {
              std::atomic<int>& reading;
              ~Done() { --reading; }
            } done{reading};
            if (page == 6) {
              laterPageFailed.open();
              throw 6;
            }
            if (page == 3) {
              laterPageFailed.pass();
              throw std::runtime_error("page 3");
            }
            return page;
          };
        },
        [&](int page) { announced.push_back(page); },
        [&](int page, int) { used.push_back(page); });
    ADD_FAILURE() << "no error came through";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "page 3");
  }
  // Pages before the failing page 3 are still used in order, and nothing after it.
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2}));
  // Page 3 was announced before its read's failure came through.
  EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3}));
  // A count of 0 means every started read finished before the exception left forEachInOrder.
  EXPECT_EQ(reading.load(), 0) << "a worker outlived the call";
}

TEST(PageWorkers, AnyExceptionTypeCrossesThreadsAndAFailingUseStopsTheWork) {
  // One worker and several workers must behave the same.
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    try {
      PageWorkers::forEachInOrder(
          9, workers, [](int) { return [](int page) { return page; }; }, [](int) {},
          [](int page, int) {
            // A thrown std::string from the use callback must reach the caller unchanged.
            if (page == 4) throw std::string("use of page 4");
          });
      ADD_FAILURE() << "no error came through";
    } catch (const std::string& error) {
      EXPECT_EQ(error, "use of page 4");
    }

    std::vector<int> used;
    try {
      PageWorkers::forEachInOrder(
          5, workers,
          [](int) -> std::function<int(int)> { throw std::logic_error("no reader"); },
          [](int) {}, [&](int page, int) { used.push_back(page); });
      ADD_FAILURE() << "no error came through";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), "no reader");
    }
    EXPECT_TRUE(used.empty());
  }
}

// Sets or clears VELQUIN_PAGE_WORKERS while alive.
class WorkerSetting {
 public:
  // The variable is overwritten when already set (last argument 1); a null value clears it.
  explicit WorkerSetting(const char* value) {
    if (value) {
      ::setenv("VELQUIN_PAGE_WORKERS", value, 1);
    } else {
      ::unsetenv("VELQUIN_PAGE_WORKERS");
    }
  }
  // On destruction the variable is always cleared, not restored to what it held before.
  ~WorkerSetting() { ::unsetenv("VELQUIN_PAGE_WORKERS"); }
};

// Every worker finishes its first page at the same moment and then hands freed
// memory back; under a sanitizer that is the allocator's first trim on eight
// threads at once, which must not corrupt it.
TEST(PageWorkers, WorkersFinishingTogetherHandBackMemorySafely) {
  // Each reader waits until all eight are reading at once, so the first eight pages finish
  // together.
  constexpr int kWorkers = 8;
  std::mutex mutex;
  std::condition_variable allReading;
  int reading = 0;
  std::vector<int> used;
  PageWorkers::forEachInOrder(
      2 * kWorkers, kWorkers,
      [&](int) {
        return [&](int page) {
          std::unique_lock lock(mutex);
          if (++reading == kWorkers) allReading.notify_all();
          // Once eight have arrived, `reading` never falls back, so the later eight pages pass
          // straight through.
          allReading.wait(lock, [&] { return reading >= kWorkers; });
          return page;
        };
      },
      [](int) {}, [&](int, int page) { used.push_back(page); });
  std::vector<int> expected(2 * kWorkers);
  for (int page = 0; page < 2 * kWorkers; ++page) expected[static_cast<std::size_t>(page)] = page;
  // Results are still used in page order, each result equal to its page.
  EXPECT_EQ(used, expected);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left to itself the C library's allocator takes a block from a thread's heap
// once a larger one has been freed, and that heap then keeps the page's memory.
// Page work maps every page-sized block apart, also after a larger one was freed.
void* volatile keptInSight = nullptr;

// A block the compiler cannot leave out: it is written and seen outside.
void* touchedBlock(std::size_t size) {
  // Storing the block in a volatile global and writing to it keeps the compiler from removing the
  // allocation.
  keptInSight = std::malloc(size);
  static_cast<char*>(keptInSight)[0] = 1;
  return keptInSight;
}

TEST(PageWorkers, PageSizedBlocksAreMappedApartAlsoAfterALargerOneWasFreed) {
  // 24 MiB and 8 MiB.
  constexpr std::size_t kLarger = 24u << 20;
  constexpr std::size_t kPageSized = 8u << 20;
  // Freeing the larger block first sets up the case named above, where the allocator would
  // otherwise take page-sized blocks from its heap.
  std::free(touchedBlock(kLarger));
  std::vector<std::size_t> mappedGrowth;
  PageWorkers::forEachInOrder(
      2, 1,
      [](int) {
        return [](int) {
          // hblkhd is the number of bytes mallinfo2 reports as held in separately mapped blocks.
          const std::size_t before = mallinfo2().hblkhd;
          void* block = touchedBlock(kPageSized);
          const std::size_t growth = mallinfo2().hblkhd - before;
          std::free(block);
          return growth;
        };
      },
      [](int) {}, [&](int, std::size_t growth) { mappedGrowth.push_back(growth); });
  ASSERT_EQ(mappedGrowth.size(), 2u);
  // Each page's 8 MiB block must add at least its own size to the mapped bytes, on both pages.
  for (const std::size_t growth : mappedGrowth) EXPECT_GE(growth, kPageSized);
}
#endif

TEST(PageWorkers, CountFollowsTheProcessorsUpToTheCapUnlessTheSettingSaysOtherwise) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  // The automatic count is the number of processors this process may run on, capped at
  // kMaxPageWorkers.
  const int automatic = std::min(CPU_COUNT(&set), PageWorkers::kMaxPageWorkers);
  struct Case {
    const char* setting;
    int expected;
  };
  // Only exact decimal values from 1 to 64 are taken. 0, 65, negative numbers, a trailing space,
  // words and the empty string all fall back to the automatic count.
  for (const Case& c : std::vector<Case>{{nullptr, automatic},
                                         {"1", 1},
                                         {"8", 8},
                                         {"64", 64},
                                         {"0", automatic},
                                         {"65", automatic},
                                         {"-2", automatic},
                                         {"3 ", automatic},
                                         {"four", automatic},
                                         {"", automatic}}) {
    const WorkerSetting setting(c.setting);
    EXPECT_EQ(PageWorkers::count(), c.expected) << (c.setting ? c.setting : "(unset)");
    // This must stay in step with the accepted settings in the list above.
    const bool configured = c.setting != nullptr && (std::string(c.setting) == "1" || std::string(c.setting) == "8" ||
                                                     std::string(c.setting) == "64");
    // countUpTo(2) returns a configured value as it is, even 8 or 64; otherwise it takes the
    // smaller of the processor count and 2.
    EXPECT_EQ(PageWorkers::countUpTo(2), configured ? c.expected : std::min(CPU_COUNT(&set), 2))
        << (c.setting ? c.setting : "(unset)");
  }
}

}  // namespace
}  // namespace velquin
