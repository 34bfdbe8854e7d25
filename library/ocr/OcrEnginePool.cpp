// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrEnginePool.h"

#include <algorithm>

#include "library/detection/StopCheck.h"

namespace velquin {

// Never destroyed: an engine may still be in use by a detached task while the
// process exits, and Tesseract's own globals are gone by then.
OcrEnginePool& OcrEnginePool::shared(EngineUse use) {
  static OcrEnginePool* const wholePictures = new OcrEnginePool(EngineUse::wholePicture);
  static OcrEnginePool* const bands = new OcrEnginePool(EngineUse::band);
  return use == EngineUse::band ? *bands : *wholePictures;
}

OcrEnginePool::OcrEnginePool(EngineUse use) : use_(use) {
  engines_.reserve(kMaxEngines);
  idle_.reserve(kMaxEngines);
}

int OcrEnginePool::engineStarts() {
  std::lock_guard lock(mutex_);
  return engineStarts_;
}

OcrEngine& OcrEnginePool::borrow() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] {
    return !idle_.empty() || static_cast<int>(engines_.size()) + starting_ < kMaxEngines;
  });
  if (!idle_.empty()) {
    OcrEngine* const engine = idle_.back();
    idle_.pop_back();
    return *engine;
  }
  // Starting an engine loads its language data; other callers keep borrowing and
  // returning engines meanwhile. Engines of both pools start and end one at a
  // time (startMutex): Tesseract keeps some of the settings an engine makes at its
  // start (debug_file) process-wide.
  ++starting_;
  lock.unlock();
  std::unique_ptr<OcrEngine> engine;
  try {
    const std::lock_guard oneStartAtATime(startMutex());
    throwIfStopped(&OcrEngine::isStopping);
    shared(use_ == EngineUse::band ? EngineUse::wholePicture : EngineUse::band).endIdleEngines();
    engine = std::make_unique<OcrEngine>(std::nullopt, use_);
  } catch (...) {
    lock.lock();
    --starting_;
    available_.notify_one();
    throw;
  }
  lock.lock();
  --starting_;
  ++engineStarts_;
  engines_.push_back(std::move(engine));
  return *engines_.back();
}

std::mutex& OcrEnginePool::startMutex() {
  static std::mutex mutex;
  return mutex;
}

void OcrEnginePool::releaseIdleEngines() {
  const std::lock_guard oneStartAtATime(startMutex());
  endIdleEngines();
}

void OcrEnginePool::endIdleEngines() {
  std::vector<std::unique_ptr<OcrEngine>> ended;
  {
    std::lock_guard lock(mutex_);
    for (OcrEngine* const idle : idle_) {
      const auto owner = std::find_if(engines_.begin(), engines_.end(),
                                      [&](const std::unique_ptr<OcrEngine>& engine) { return engine.get() == idle; });
      ended.push_back(std::move(*owner));
      engines_.erase(owner);
    }
    idle_.clear();
  }
  available_.notify_all();
}

void OcrEnginePool::giveBack(OcrEngine& engine) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(&engine);
  }
  available_.notify_one();
}

}  // namespace velquin
