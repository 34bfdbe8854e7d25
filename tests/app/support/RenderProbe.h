// SPDX-License-Identifier: GPL-3.0-or-later
// A page renderer for tests that need to control timing or failure: it records
// every call (with its thread's niceness) and how many ran at once, answers through `answer` (by default a
// 100 x 80 image), and, while gated, holds each call until release() lets it go.
// When stoppable, a held call also ends, with nothing, once its stop answers true,
// as the PDF library ends a drawing; stoppedCount() counts those.
//
// settle() runs renders and their queued deliveries until the model is idle.
#pragma once

#include <QImage>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/review/ReviewModel.h"

namespace velquin::testing {

class RenderProbe : public std::enable_shared_from_this<RenderProbe> {
 public:
  struct Call {
    QString path;
    int page = 0;
    double pixels = 0;
    int niceness = 0;  // of the thread that rendered
  };

  static std::shared_ptr<RenderProbe> create();

  ReviewModel::PageRenderFn function();

  std::function<std::optional<QImage>(const Call&)> answer;

  void setGated(bool gated) { gated_ = gated; }
  void setStoppable(bool stoppable) { stoppable_ = stoppable; }
  int stoppedCount() const { return stopped_; }
  // Waits until a held call has started.
  void waitUntilStarted() { started_.acquire(); }
  void release(int calls = 1) { proceed_.release(calls); }

  std::vector<Call> calls() const;
  int callCount() const;
  int mostAtOnce() const { return mostAtOnce_; }
  // Calls under way now.
  int running() const { return running_; }

 private:
  RenderProbe() = default;
  std::optional<QImage> render(const Call& call, const RenderStop& stop);

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::atomic<int> running_{0};
  std::atomic<int> mostAtOnce_{0};
  std::atomic<bool> gated_{false};
  std::atomic<bool> stoppable_{false};
  std::atomic<int> stopped_{0};
  QSemaphore started_;
  QSemaphore proceed_;
};

void settle(ReviewModel& model);

}  // namespace velquin::testing
