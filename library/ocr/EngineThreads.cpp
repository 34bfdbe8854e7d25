// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/EngineThreads.h"

#include <dlfcn.h>

namespace velquin {

namespace {

// The OpenMP entry points of the runtime loaded with the engine; all null when the
// process has none.
struct OpenMpRuntime {
  void (*setMaxActiveLevels)(int) = nullptr;
  int (*getMaxActiveLevels)() = nullptr;
  int (*getMaxThreads)() = nullptr;

  bool present() const { return setMaxActiveLevels && getMaxActiveLevels && getMaxThreads; }
};

template <typename Function>
Function entryPoint(const char* name) {
  // RTLD_DEFAULT searches every object already loaded into the process, so the runtime the engine
  // brought is found without linking to it.
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

const OpenMpRuntime& runtime() {
  // The lookup runs once on first use; initialising a function-local static is guaranteed to
  // happen once even when several threads arrive together.
  static const OpenMpRuntime loaded = [] {
    OpenMpRuntime found{entryPoint<void (*)(int)>("omp_set_max_active_levels"),
                        entryPoint<int (*)()>("omp_get_max_active_levels"),
                        entryPoint<int (*)()>("omp_get_max_threads")};
    // A partial set of entry points is treated as no runtime, so callers that check present() can
    // call all three.
    return found.present() ? found : OpenMpRuntime{};
  }();
  return loaded;
}

}  // namespace

OneThreadPerEngine::OneThreadPerEngine() {
  if (!runtime().present()) return;
  // The current value is saved before setting 0; previousLevels_ stays -1 without a runtime, and
  // the destructor restores only a value of 0 or more.
  previousLevels_ = runtime().getMaxActiveLevels();
  runtime().setMaxActiveLevels(0);
}

OneThreadPerEngine::~OneThreadPerEngine() {
  if (previousLevels_ >= 0) runtime().setMaxActiveLevels(previousLevels_);
}

int OneThreadPerEngine::parallelRegionLimit() {
  // A max-active-levels of 0 makes every parallel region inactive, so it runs on one thread.
  if (!runtime().present() || runtime().getMaxActiveLevels() == 0) return 1;
  return runtime().getMaxThreads();
}

}  // namespace velquin
