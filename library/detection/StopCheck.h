// SPDX-License-Identifier: GPL-3.0-or-later
// How the caller of a long read, search or write ends it from outside.
//
// A StopCheck answers true once the work is to end. The work asks it between its
// steps: between the parts of a package or the detectors of a text, and every
// kStopInterval nodes, rows or blocks of a long loop. A true answer throws
// WorkStopped, which leaves the call unchanged (no reader turns it into its own
// error), and everything the call built is released on the way out. An empty
// StopCheck never stops. It is asked many times a second, so an answer should cost
// about one atomic load.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace velquin {

using StopCheck = std::function<bool()>;

class WorkStopped : public std::runtime_error {
 public:
  WorkStopped() : std::runtime_error("The work was stopped") {}
};

inline void throwIfStopped(const StopCheck& stop) {
  if (stop && stop()) throw WorkStopped();
}

// Steps of a long loop between two questions: well under a millisecond of work.
inline constexpr std::int64_t kStopInterval = 4096;

// Counts the steps of a long loop and asks the check at every kStopInterval-th.
class StopCounter {
 public:
  explicit StopCounter(StopCheck stop) : stop_(std::move(stop)) {}

  void step() {
    if (++steps_ % kStopInterval == 0) throwIfStopped(stop_);
  }

 private:
  StopCheck stop_;
  std::int64_t steps_ = 0;
};

}  // namespace velquin
