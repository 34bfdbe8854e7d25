// SPDX-License-Identifier: GPL-3.0-or-later
// The link between a review model and the renders it started on shared worker
// threads, so that the model can go without waiting for any of them.
//
// A render holds the ticket shared, calls begin() before its work (false once the
// ticket is revoked: the render is skipped) and finish() after it, and hands its
// result to deliver(), which queues it on the receiver's thread unless the ticket
// has been revoked. The receiver revokes the ticket when it is destroyed: revoke()
// never waits for a render, only for a delivery being queued at that moment, and a
// delivery queued before it is dropped by Qt with the receiver. Whatever a late
// render made is freed when the render ends.
//
// waitUntilIdle() blocks until no render of this ticket runs or waits to run.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace velquin {

class RenderTicket {
 public:
  explicit RenderTicket(QObject* receiver) : receiver_(receiver) {}

  // Counts a render as waiting to run; called on the receiver's thread.
  void enqueue();
  bool begin();
  void finish();
  void revoke();
  // Whether revoke() has run: a render under way then stops as soon as it can.
  bool isRevoked();
  void waitUntilIdle();

  template <typename Delivery>
  void deliver(Delivery&& delivery) {
    std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) {
      QMetaObject::invokeMethod(receiver_, std::forward<Delivery>(delivery), Qt::QueuedConnection);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  QObject* receiver_;
  int pending_ = 0;
};

}  // namespace velquin
