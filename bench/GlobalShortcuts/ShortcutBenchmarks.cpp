// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of what runs on every redraw of a recorder and on every hot-key press:
// description() of a letter (the keymap compiled once beforehand) and of a special
// key, and handleKeyDown() with ten slots stored, each with one action, of which
// one matches the press.
#include <benchmark/benchmark.h>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/MemoryDefaultsStore.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/RecordingHotKeyBackend.h"
#include "GlobalShortcuts/XkbNamesLayout.h"

namespace GlobalShortcuts {
namespace {

constexpr std::int64_t controlOption = CarbonModifier::control | CarbonModifier::option;

void BM_DescriptionOfALetter(benchmark::State& state) {
  XkbNamesLayout layout(QStringLiteral("de"));
  setKeyboardLayout(layout);
  const Shortcut shortcut(41, controlOption);  // Ctrl+Alt+Ö
  benchmark::DoNotOptimize(shortcut.description());
  for (auto _ : state) benchmark::DoNotOptimize(shortcut.description());
}
BENCHMARK(BM_DescriptionOfALetter);

void BM_DescriptionOfASpecialKey(benchmark::State& state) {
  const Shortcut shortcut(36, controlOption);  // Ctrl+Alt+Return
  benchmark::DoNotOptimize(shortcut.description());
  for (auto _ : state) benchmark::DoNotOptimize(shortcut.description());
}
BENCHMARK(BM_DescriptionOfASpecialKey);

void BM_DispatchWithTenSlots(benchmark::State& state) {
  MemoryDefaultsStore store;
  RecordingHotKeyBackend backend;
  setDefaultsStore(store);
  setHotKeyBackend(backend);
  std::int64_t runs = 0;
  for (int n = 0; n < 10; ++n) {
    const Name name(QStringLiteral("slot%1").arg(n));
    name.setShortcut(Shortcut(n, controlOption));
    onKeyDown(name, [&runs] { ++runs; });
  }
  const Shortcut pressed(5, controlOption);
  for (auto _ : state) handleKeyDown(pressed);
  if (runs != state.iterations()) state.SkipWithError("a press did not run exactly one action");
  removeAllHandlers();
}
BENCHMARK(BM_DispatchWithTenSlots);

}  // namespace
}  // namespace GlobalShortcuts

BENCHMARK_MAIN();
