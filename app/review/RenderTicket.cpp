// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/RenderTicket.h"

namespace velquin {

void RenderTicket::enqueue() {
  std::lock_guard lock(mutex_);
  ++pending_;
}

// begin() leaves the count alone: a skipped render still calls finish().
bool RenderTicket::begin() {
  std::lock_guard lock(mutex_);
  return receiver_ != nullptr;
}

// Each enqueue() is matched by one finish(). Reaching zero wakes every waitUntilIdle().
void RenderTicket::finish() {
  std::lock_guard lock(mutex_);
  if (--pending_ == 0) idle_.notify_all();
}

void RenderTicket::revoke() {
  std::lock_guard lock(mutex_);
  receiver_ = nullptr;
}

bool RenderTicket::isRevoked() {
  std::lock_guard lock(mutex_);
  return receiver_ == nullptr;
}

// The condition is checked under the lock, so this returns at once when nothing is pending and is
// not fooled by spurious wake-ups.
void RenderTicket::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return pending_ == 0; });
}

}  // namespace velquin
