// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a 4K clipboard screenshot as the offer's Redact does it, on the calling
// thread. Each case reports the median of its repetitions in milliseconds.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/MemoryClipboardPort.h"
#include "app/core/PrivateFolders.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "bench/support/ScreenLikeImage.h"

namespace velquin {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return bytes;
}

void saveRepeatedly(benchmark::State& state, const QString& mimeType, const char* format) {
  MemoryClipboardPort clipboard;
  clipboard.setContent({{mimeType, encoded(bench::screenLikeImage(), format)}});
  for (auto _ : state) {
    const std::filesystem::path file = ClipboardScreenshot::save(clipboard, clipboard.changeCount());
    state.PauseTiming();
    PrivateFolders::removeOwnedFolder(file.parent_path());
    state.ResumeTiming();
  }
}

void BM_ClipboardSavePngCopy(benchmark::State& state) {
  saveRepeatedly(state, QStringLiteral("image/png"), "png");
}

void BM_ClipboardSaveBmpToPng(benchmark::State& state) {
  saveRepeatedly(state, QStringLiteral("image/bmp"), "bmp");
}

BENCHMARK(BM_ClipboardSavePngCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipboardSaveBmpToPng)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksIn<QCoreApplication>(argc, argv);
}
