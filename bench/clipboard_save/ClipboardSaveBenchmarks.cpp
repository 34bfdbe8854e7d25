// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a 4K clipboard screenshot: the whole save on the calling thread, and the
// time the GUI thread spends in the save the offer's Redact starts on a worker.
// Each case reports the median of its repetitions in milliseconds.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/MemoryClipboardPort.h"
#include "app/core/PrivateFolders.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "bench/support/ScreenLikeImage.h"

namespace velquin {
namespace {

// Builds the clipboard payload in memory: the image is encoded through QImageWriter into a byte
// array, so no file is touched.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return bytes;
}

// The clipboard is filled once, outside the timed loop, so each iteration times only
// ClipboardScreenshot::save against the same content and the count the clipboard reports for it.
void saveRepeatedly(benchmark::State& state, const QString& mimeType, const char* format) {
  MemoryClipboardPort clipboard;
  clipboard.setContent({{mimeType, encoded(bench::screenLikeImage(), format)}});
  for (auto _ : state) {
    const std::filesystem::path file = ClipboardScreenshot::save(clipboard, clipboard.changeCount());
    // Removing the folder the save wrote into runs with timing paused, so cleanup is not counted
    // and each iteration starts without the previous iteration's output.
    state.PauseTiming();
    PrivateFolders::removeOwnedFolder(file.parent_path());
    state.ResumeTiming();
  }
}

void BM_ClipboardSavePngCopy(benchmark::State& state) {
  saveRepeatedly(state, QStringLiteral("image/png"), "png");
}

// Same as the PNG case with BMP bytes under image/bmp, so the two cases differ only in the offered
// format.
void BM_ClipboardSaveBmpToPng(benchmark::State& state) {
  saveRepeatedly(state, QStringLiteral("image/bmp"), "bmp");
}

// Only the call to saveOnWorker is timed, which is the time the calling thread is held. Timing
// pauses as soon as it returns.
void BM_ClipboardSaveBmpGuiThreadBlocked(benchmark::State& state) {
  MemoryClipboardPort clipboard;
  clipboard.setContent({{QStringLiteral("image/bmp"), encoded(bench::screenLikeImage(), "bmp")}});
  QThreadPool pool;
  QObject owner;
  for (auto _ : state) {
    std::optional<std::filesystem::path> file;
    bool ended = false;
    ClipboardScreenshot::saveOnWorker(
        clipboard, clipboard.changeCount(), pool, &owner,
        [&](std::filesystem::path saved) {
          file = std::move(saved);
          ended = true;
        },
        [&](std::exception_ptr) { ended = true; });
    state.PauseTiming();
    // Drains the pool, then pumps events until one of the two callbacks sets ended. file stays
    // empty if only the failure callback ran.
    pool.waitForDone();
    while (!ended) QCoreApplication::processEvents();
    // A failed save marks the case as errored instead of reporting a time for it.
    if (!file) state.SkipWithError("the save failed");
    if (file) PrivateFolders::removeOwnedFolder(file->parent_path());
    state.ResumeTiming();
  }
}

// Three timed iterations per repetition and five repetitions; only the aggregate rows are printed.
BENCHMARK(BM_ClipboardSavePngCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipboardSaveBmpToPng)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipboardSaveBmpGuiThreadBlocked)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksIn<QCoreApplication>(argc, argv);
}
