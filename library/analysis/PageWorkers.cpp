// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/PageWorkers.h"

#include <malloc.h>
#include <sched.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velquin::PageWorkers {

namespace {

std::optional<int> configuredCount() {
  const char* value = std::getenv("VELQUIN_PAGE_WORKERS");
  if (value == nullptr) return std::nullopt;
  int parsed = 0;
  const char* end = value + std::strlen(value);
  const auto [rest, error] = std::from_chars(value, end, parsed);
  // The whole value must be a number: "4x" fails the rest check, an empty value fails from_chars,
  // and anything outside 1 to kMaxConfiguredWorkers falls back to the processor count.
  if (error != std::errc() || rest != end || parsed < 1 || parsed > kMaxConfiguredWorkers) return std::nullopt;
  return parsed;
}

int availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the processors this process may run on, which can be fewer than
  // the machine has; hardware_concurrency may give 0, hence the floor of 1.
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

void returnFreedMemory() {
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  malloc_trim(0);
}

namespace detail {

void mapLargeBlocksApart() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, kSeparatelyMappedBytes); });
}

}  // namespace detail

int count() { return countUpTo(kMaxPageWorkers); }

int countUpTo(int most) {
  // A configured count wins over `most` as well, so it can exceed kMaxPageWorkers.
  if (const std::optional<int> configured = configuredCount()) return *configured;
  return std::max(1, std::min(availableProcessors(), most));
}

}  // namespace velquin::PageWorkers
