// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/OrderedFrames.h"

#include "library/documents/AnalysisError.h"

namespace velquin {

OrderedFrames::OrderedFrames(const QString& path) : frames_(path), count_(frames_.count()) {}

QImage OrderedFrames::frame(int index) {
  std::unique_lock lock(mutex_);
  // Threads that ask out of turn block here, and each finished turn wakes them all so only the one
  // whose index matches goes on; an index asked twice or never would leave waiters blocked.
  turn_.wait(lock, [&] { return next_ == index; });
  // The next frame's turn comes however this one ends.
  struct NextTurn {
    OrderedFrames& frames;
    ~NextTurn() {
      ++frames.next_;
      frames.turn_.notify_all();
    }
  } nextTurn{*this};
  // The turn still passes on after a failure, through the destructor above, so every later frame
  // throws here without touching the decoder.
  if (failed_) throw AnalysisError::unreadable();
  try {
    return frames_.next();
  } catch (...) {
    failed_ = true;
    throw;
  }
}

}  // namespace velquin
