// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide text-recognition engines, lent to one caller at a time.
//
// There is one pool per EngineUse, whose engines load that use's languages
// (languagesFor); each pool holds at most kMaxEngines engines. Before a pool
// starts an engine, the other pool's idle engines are ended, so engines one kind
// of reading left behind never add their memory to another kind's (eight band
// engines on top of the idle engines of earlier pages would take the largest
// picture past its memory budget).
//
// withEngine() runs `work` with exclusive use of one engine and passes on its
// result and its exceptions; the engine goes back to the pool either way. It lends
// an idle engine when there is one (the one returned last), starts a new one with
// the default data folder and the pool's languages when every engine is busy and fewer than kMaxEngines
// exist, and otherwise waits until one comes back. So callers that recognise one
// image after another share a single engine, and concurrent callers (the page
// workers of a document) get one each. Engines of both pools start and end one at a
// time, since Tesseract keeps part of an engine's settings process-wide. An engine that cannot
// start throws OcrError to the caller that needed it, and the next caller tries
// again. After OcrEngine::stopAll() no engine starts: a caller that would start
// one gets WorkStopped. Safe to call from any thread. engineStarts() counts the engines the pool
// has started.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "library/ocr/OcrEngine.h"

namespace velquin {

class OcrEnginePool {
 public:
  static constexpr int kMaxEngines = 8;

  static OcrEnginePool& shared(EngineUse use = EngineUse::wholePicture);

  template <typename Work>
  auto withEngine(Work&& work) {
    const Loan loan(*this);
    return work(loan.engine());
  }

  int engineStarts();

  // Ends the pool's idle engines now, one start or end at a time like every
  // other; busy engines are left to their callers. For a kind of reading that
  // is rare and needs many engines (the bands of a very large picture), so that
  // its engines do not stay in memory beside what follows it.
  void releaseIdleEngines();

 private:
  // One engine taken from the pool for the lifetime of the loan.
  class Loan {
   public:
    explicit Loan(OcrEnginePool& pool) : pool_(pool), engine_(pool.borrow()) {}
    ~Loan() { pool_.giveBack(engine_); }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
    OcrEngine& engine() const { return engine_; }

   private:
    OcrEnginePool& pool_;
    OcrEngine& engine_;
  };

  explicit OcrEnginePool(EngineUse use);

  OcrEngine& borrow();
  void giveBack(OcrEngine& engine);
  // Ends the idle engines; called with startMutex() held.
  void endIdleEngines();
  static std::mutex& startMutex();

  const EngineUse use_;
  std::mutex mutex_;
  std::condition_variable available_;
  // Both hold at most kMaxEngines entries, reserved up front, so adding one never
  // allocates.
  std::vector<std::unique_ptr<OcrEngine>> engines_;
  std::vector<OcrEngine*> idle_;
  int starting_ = 0;
  int engineStarts_ = 0;
};

}  // namespace velquin
