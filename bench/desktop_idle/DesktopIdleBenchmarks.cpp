// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop adapters at rest: the drag watcher selecting drag-selection changes,
// the clipboard's change counter checked every 0.5 s as the screenshot watcher
// does, and the screenshot folders watched, for 60 s of an idle event loop (set
// VELQUIN_IDLE_SECONDS for another span). Reports the process's CPU time (user +
// system, /proc/self/stat) as a percentage of one core.
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/platform/ClipboardWriter.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/linux/DragWatcher.h"
#include "app/linux/InotifyScreenshotSource.h"
#include "app/linux/X11ClipboardPort.h"
#include "app/linux/X11DragEventSource.h"
#include "bench/support/GuiBenchmarkMain.h"

namespace velquin {
namespace {

// User plus system CPU seconds of this process.
double cpuSeconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends with the last ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long user = 0;
  long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoll(field);
    if (index == 15) {
      system = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_DesktopAdaptersAtRest(benchmark::State& state) {
  const char* span = std::getenv("VELQUIN_IDLE_SECONDS");
  const int seconds = span ? std::atoi(span) : 60;
  SystemScheduler scheduler;
  X11DragEventSource dragSource;
  DragWatcher watcher(scheduler, dragSource);
  SystemClipboardWriter writer;
  X11ClipboardPort clipboard(writer);
  InotifyScreenshotSource screenshots(scheduler);
  for (auto _ : state) {
    watcher.start();
    screenshots.start(currentDate(), [](const auto&) {});
    std::int64_t seen = clipboard.changeCount();
    QObject context;
    scheduler.every(0.5, &context, [&] { seen = clipboard.changeCount(); });
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - cpuBefore) / wall;
    state.counters["x11_drag_source"] = dragSource.isAvailable() ? 1 : 0;
    watcher.stop();
    screenshots.stop();
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_DesktopAdaptersAtRest)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) { return velquin::bench::runBenchmarksInGuiApplication(argc, argv); }
