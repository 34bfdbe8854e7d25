// SPDX-License-Identifier: GPL-3.0-or-later
// Lets exactly one of two racing parties finish a request.
//
// claim() is true for the first caller only, from any thread, and false for every
// later one.
#pragma once

#include <atomic>

namespace velquin {

class ResumeGate {
 public:
  bool claim() { return !claimed_.exchange(true); }

 private:
  std::atomic<bool> claimed_{false};
};

}  // namespace velquin
