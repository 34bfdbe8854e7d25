// SPDX-License-Identifier: GPL-3.0-or-later
// One OpenMP thread per recognition engine.
//
// Tesseract runs parts of its recogniser in OpenMP parallel regions of several
// threads each. The page workers already run one engine per processor side by
// side, so those extra threads only fight over the same processors, each spinning
// while it waits for the others (a two-frame image then takes a minute instead of
// a second). A OneThreadPerEngine, while it lives, makes every parallel region
// that starts on the constructing thread run on that thread alone, and gives the
// thread its previous setting back when it ends; other threads are untouched. It
// sets the thread's own max-active-levels (an OpenMP setting each thread keeps for
// itself) to 0 in the OpenMP runtime the engine loaded, found by name in the
// process, so it holds whatever OMP_THREAD_LIMIT says and needs nothing from the
// environment. Without an OpenMP runtime in the process it does nothing.
#pragma once

namespace velquin {

class OneThreadPerEngine {
 public:
  OneThreadPerEngine();
  ~OneThreadPerEngine();
  OneThreadPerEngine(const OneThreadPerEngine&) = delete;
  OneThreadPerEngine& operator=(const OneThreadPerEngine&) = delete;

  // The number of threads a parallel region started now on the calling thread
  // would get at most: 1 inside a OneThreadPerEngine; without an OpenMP runtime, 1.
  static int parallelRegionLimit();

 private:
  int previousLevels_ = -1;
};

}  // namespace velquin
