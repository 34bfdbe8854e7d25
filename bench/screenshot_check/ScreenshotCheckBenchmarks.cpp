// SPDX-License-Identifier: GPL-3.0-or-later
// A new screenshot file moved into a watched "Screenshots" folder, from the move
// until the screenshot source reports it whole: the longest stretch in which the
// GUI thread's event loop did not turn (a 5 ms timer's longest gap, wall clock),
// and the time to the report. Two files: a 7680 x 4320 PNG of 16-bit noise (about
// 194 MB) and a 3840 x 2160 PNG of a desktop full of windows (ScreenLikeImage.h). Counters in
// milliseconds: longest_gap_ms and report_ms, the medians of the repetitions.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/linux/InotifyScreenshotSource.h"
#include "app/scheduling/SystemScheduler.h"
#include "library/images/ImageLimits.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "bench/support/ScreenLikeImage.h"

namespace velquin {
namespace {

QByteArray png(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(quality);
  writer.write(image);
  return bytes;
}

QByteArray noisePng() {
  QImage image(7680, 4320, QImage::Format_RGBX64);
  std::uint64_t seed = 88172645463325252ull;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<std::uint64_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      line[x] = seed | 0xFFFF000000000000ull;
    }
  }
  return png(image, 80);
}

QByteArray screenPng() { return png(bench::screenLikeImage(), 80); }

void checkWhileWatching(benchmark::State& state, const QByteArray& bytes) {
  // Raised, as in a program that has read any image before.
  ensureDecoderLimits();
  QTemporaryDir home;
  const std::filesystem::path base = QFile::encodeName(home.path()).toStdString();
  std::filesystem::create_directories(base / "Pictures" / "Screenshots");
  std::filesystem::create_directories(base / ".config");
  std::ofstream(base / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
  SystemScheduler scheduler;
  double longestGap = 0;
  double report = 0;
  int shot = 0;
  for (auto _ : state) {
    // Written after the start, outside the watched folders: the move keeps its birth time.
    InotifyScreenshotSource source(scheduler);
    bool reported = false;
    source.start(currentDate(), [&](const std::vector<std::filesystem::path>&) { reported = true; });
    const std::filesystem::path staged = base / "staged.png";
    std::ofstream(staged, std::ios::binary).write(bytes.constData(), bytes.size());
    QElapsedTimer clock;
    double last = 0;
    double gap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const double now = clock.nsecsElapsed() / 1e6;
      gap = std::max(gap, now - last);
      last = now;
    });
    ticks.start(5);
    clock.start();
    std::filesystem::rename(staged, base / "Pictures" / "Screenshots" /
                                        ("shot " + std::to_string(shot++) + ".png"));
    while (!reported) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double now = clock.nsecsElapsed() / 1e6;
    longestGap = std::max(gap, now - last);
    report = now;
    state.SetIterationTime(now / 1000);
  }
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["report_ms"] = report;
}

void BM_CheckNoise8kPng(benchmark::State& state) {
  static const QByteArray bytes = noisePng();
  state.counters["file_mb"] = bytes.size() / 1e6;
  checkWhileWatching(state, bytes);
}

void BM_CheckScreen4kPng(benchmark::State& state) {
  static const QByteArray bytes = screenPng();
  state.counters["file_mb"] = bytes.size() / 1e6;
  checkWhileWatching(state, bytes);
}

BENCHMARK(BM_CheckNoise8kPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckScreen4kPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksInGuiApplication(argc, argv);
}
