// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderProbe.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace velquin::testing {

std::shared_ptr<RenderProbe> RenderProbe::create() {
  // The private constructor rules out make_shared, so the object is made with new here.
  std::shared_ptr<RenderProbe> probe(new RenderProbe);
  probe->answer = [](const Call&) {
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    return std::optional<QImage>(image);
  };
  return probe;
}

ReviewModel::PageRenderFn RenderProbe::function() {
  return [self = shared_from_this()](const QString& path, SupportedFileKind, int page, double pixels,
                                     const RenderStop& stop) {
    // The captured shared pointer keeps the probe alive while the function lives, and niceness is
    // read on the thread that renders.
    return self->render({path, page, pixels, getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()))}, stop);
  };
}

std::optional<QImage> RenderProbe::render(const Call& call, const RenderStop& stop) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  const int now = ++running_;
  int most = mostAtOnce_.load();
  // compare_exchange_weak reloads most on failure, so the loop ends once the recorded peak is at
  // least now.
  while (now > most && !mostAtOnce_.compare_exchange_weak(most, now)) {
  }
  if (gated_) {
    started_.release();
    // Polling every 5 ms lets a stoppable call end while held, instead of blocking until release.
    while (!proceed_.tryAcquire(1, 5)) {
      if (stoppable_ && stop && stop()) {
        ++stopped_;
        // A stopped call is no longer under way, so it leaves the running count before returning
        // nothing.
        --running_;
        return std::nullopt;
      }
    }
  }
  std::optional<QImage> image = answer(call);
  --running_;
  return image;
}

std::vector<RenderProbe::Call> RenderProbe::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int RenderProbe::callCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(calls_.size());
}

void settle(ReviewModel& model) {
  // Each round waits for renders and then delivers their posted events, which may start more
  // renders; 64 rounds bounds the repetition.
  for (int round = 0; round < 64; ++round) {
    model.waitForRenders();
    QCoreApplication::sendPostedEvents();
  }
}

}  // namespace velquin::testing
