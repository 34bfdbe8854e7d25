// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the independent pages (or frames) of one document on a bounded set of
// worker threads and hands every page's result to the calling thread strictly in
// page order, so that the caller sees exactly what a page-by-page run gives.
//
// count() is the number of workers page work uses: the number of processors the
// process may run on, at most kMaxPageWorkers. Every worker holds one rendered
// page or decoded frame and, for text recognition, one engine, so the cap keeps
// that memory bounded whatever the page count. countUpTo(most) is the same with
// another cap, for work whose workers hold less. The environment variable
// VELQUIN_PAGE_WORKERS, when it holds a whole number from 1 to
// kMaxConfiguredWorkers, sets the number of both instead (1 reads every page on
// the calling thread).
//
// forEachInOrder(pageCount, workers, makeReader, beforePage, use):
//   - min(workers, pageCount) threads read pages; worker w calls makeReader(w)
//     once, on its own thread, before its first page, and reads every page it
//     takes with the reader it got (reader(i) → result of page i);
//   - the calling thread, for i = 0, 1, 2, ...: calls beforePage(i), waits for
//     page i's result and passes it to use(i, result);
//   - a page starts only while fewer than 2 × workers pages are started and not
//     yet used, so few results wait at once; after each page a worker hands the
//     memory freed meanwhile back to the system (malloc_trim), so that the
//     allocator's per-thread heaps do not grow with the page count; and from the
//     first call on, every block of a megabyte or more (a page picture, the
//     engine's copies of it) is mapped apart and unmapped when freed, so a
//     worker's heap never keeps a finished page's pictures;
//   - the first page in page order whose reading failed (makeReader included), or
//     the first use() that throws, ends the call with that exception; no later
//     page is used, no further page starts, and every worker has finished before
//     the call returns or throws. Any exception type is carried across threads.
// With one worker or one page, everything happens on the calling thread in the
// same order: makeReader(0), then beforePage(i), reader(i) and use(i, result),
// followed by the same hand-back of freed memory. When no thread can be started
// the call runs that way too.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace velquin::PageWorkers {

inline constexpr int kMaxPageWorkers = 4;
inline constexpr int kMaxConfiguredWorkers = 64;

int count();
int countUpTo(int most);

// Hands the memory freed so far back to the system (malloc_trim), one call at a
// time: under a sanitizer the C library's allocator is otherwise unused and its
// first trim sets it up, which is not safe on two threads at once.
void returnFreedMemory();

namespace detail {

// From the first call on, the C library's allocator maps every block of
// kSeparatelyMappedBytes or more on its own. Left to itself it raises that limit
// to the largest block freed so far, after which page-sized pictures come from
// the heaps of the threads that made them and stay there between pages.
inline constexpr int kSeparatelyMappedBytes = 1 << 20;
void mapLargeBlocksApart();

// The results of the pages between the next one to use and the last one started,
// with the state the workers and the calling thread share.
template <typename Result>
class OrderedResults {
 public:
  OrderedResults(int pageCount, int window)
      : window_(window), slots_(static_cast<std::size_t>(window)), lastNeeded_(pageCount - 1) {}

  // The next page for a worker, once the window lets it start; nothing when the
  // work is over or stopped.
  std::optional<int> take() {
    std::unique_lock lock(mutex_);
    started_.wait(lock, [&] { return over() || nextToStart_ < nextToUse_ + window_; });
    if (over()) return std::nullopt;
    return nextToStart_++;
  }

  void deliver(int page, Result result) {
    std::lock_guard lock(mutex_);
    slotOf(page).result.emplace(std::move(result));
    finished_.notify_all();
  }

  // Pages after a failed one never start: the failure ends the work before any of
  // them would be used.
  void fail(int page, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    slotOf(page).error = std::move(error);
    lastNeeded_ = std::min(lastNeeded_, page);
    finished_.notify_all();
    started_.notify_all();
  }

  // Waits for page `page` (the next one to use) and frees its place in the window.
  Result collect(int page) {
    std::unique_lock lock(mutex_);
    Slot& slot = slotOf(page);
    finished_.wait(lock, [&] { return slot.result.has_value() || slot.error != nullptr; });
    if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
    Result result = std::move(*slot.result);
    slot.result.reset();
    nextToUse_ = page + 1;
    started_.notify_all();
    return result;
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    started_.notify_all();
  }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
  };

  Slot& slotOf(int page) { return slots_[static_cast<std::size_t>(page % window_)]; }

  bool over() const { return stopped_ || nextToStart_ > lastNeeded_; }

  const int window_;
  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  std::vector<Slot> slots_;
  int lastNeeded_;
  int nextToStart_ = 0;
  int nextToUse_ = 0;
  bool stopped_ = false;
};

// Stops the work and joins every worker when the call leaves, however it leaves.
template <typename Result>
class WorkerThreads {
 public:
  explicit WorkerThreads(OrderedResults<Result>& results) : results_(results) {}
  ~WorkerThreads() {
    results_.stop();
    for (std::thread& thread : threads_) thread.join();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts a thread running `body`; false when the system refuses one.
  template <typename Body>
  bool start(Body body) {
    try {
      threads_.emplace_back(std::move(body));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  bool empty() const { return threads_.empty(); }

 private:
  OrderedResults<Result>& results_;
  std::vector<std::thread> threads_;
};

template <typename MakeReader, typename BeforePage, typename Use>
void inCallingThread(int pageCount, MakeReader& makeReader, BeforePage& beforePage, Use& use) {
  auto reader = makeReader(0);
  for (int page = 0; page < pageCount; ++page) {
    beforePage(page);
    use(page, reader(page));
    returnFreedMemory();
  }
}

}  // namespace detail

template <typename MakeReader, typename BeforePage, typename Use>
void forEachInOrder(int pageCount, int workers, MakeReader makeReader, BeforePage beforePage, Use use) {
  using Reader = std::invoke_result_t<MakeReader&, int>;
  using Result = std::decay_t<std::invoke_result_t<Reader&, int>>;
  if (pageCount <= 0) return;
  detail::mapLargeBlocksApart();
  const int threads = std::min(workers, pageCount);
  if (threads <= 1) {
    detail::inCallingThread(pageCount, makeReader, beforePage, use);
    return;
  }

  detail::OrderedResults<Result> results(pageCount, 2 * threads);
  detail::WorkerThreads<Result> pool(results);
  for (int worker = 0; worker < threads; ++worker) {
    const bool started = pool.start([&results, &makeReader, worker] {
      std::optional<Reader> reader;
      while (const std::optional<int> page = results.take()) {
        try {
          if (!reader) reader.emplace(makeReader(worker));
          results.deliver(*page, (*reader)(*page));
          returnFreedMemory();
        } catch (...) {
          results.fail(*page, std::current_exception());
        }
      }
    });
    if (!started) break;
  }
  if (pool.empty()) {
    detail::inCallingThread(pageCount, makeReader, beforePage, use);
    return;
  }
  for (int page = 0; page < pageCount; ++page) {
    beforePage(page);
    use(page, results.collect(page));
  }
}

}  // namespace velquin::PageWorkers
