// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide text-recognition engine.
//
// The pool holds one OcrEngine behind a mutex; it is started on first use with
// the default data folder, and a start that fails is retried by the next use.
// withEngine() runs `work` with exclusive use of the engine and passes on its
// result and its exceptions (OcrError when the engine cannot start). Safe to call
// from any thread. engineStarts() counts the engines the pool has started.
#pragma once

#include <memory>
#include <mutex>

#include "library/ocr/OcrEngine.h"

namespace velquin {

class OcrEnginePool {
 public:
  static OcrEnginePool& shared();

  template <typename Work>
  auto withEngine(Work&& work) {
    std::lock_guard lock(mutex_);
    if (!engine_) {
      engine_ = std::make_unique<OcrEngine>();
      ++engineStarts_;
    }
    return work(*engine_);
  }

  int engineStarts() {
    std::lock_guard lock(mutex_);
    return engineStarts_;
  }

 private:
  OcrEnginePool() = default;

  std::mutex mutex_;
  std::unique_ptr<OcrEngine> engine_;
  int engineStarts_ = 0;
};

}  // namespace velquin
