// SPDX-License-Identifier: GPL-3.0-or-later
// tray_view_bench: the cost of what the user waits for in the tray view.
//
// BM_EntrySwitch: moveSelection, then the new entry view built, laid out and
// painted at 424 x 188. BM_TrayOpen: a tray view over 20 entries made and painted
// for the first time. BM_FlightFrame: one frame of the fly-in overlay painted.
// Entries carry 360 x 300 thumbnails from the real generator over real PNG files.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/tray/EntryView.h"
#include "app/tray/FileCard.h"
#include "app/tray/FlightOverlay.h"
#include "app/tray/TrayView.h"
#include "bench/support/BenchTray.h"
#include "bench/support/WidgetBenchmarkMain.h"

namespace velquin {
namespace {

using bench::BenchTray;

// A tray of `count` entries over real PNG files, and the services a view needs.
struct Bench : BenchTray {
  explicit Bench(int count) {
    for (int i = 0; i < count; ++i) {
      addCopy(image("original " + std::to_string(i) + ".png"), image("redacted " + std::to_string(i) + ".png"));
    }
  }

  std::unique_ptr<TrayView> view(std::optional<Uuid> spit = std::nullopt) {
    auto made = std::make_unique<TrayView>(tray, spit, true, [](bool) {}, viewServices());
    made->resize(424, 188);
    return made;
  }
};

void paint(QWidget& widget, QImage& target) {
  QPainter painter(&target);
  widget.render(&painter);
}

void BM_EntrySwitch(benchmark::State& state) {
  Bench bench(20);
  auto view = bench.view();
  view->show();
  QCoreApplication::processEvents();
  QImage target(424, 188, QImage::Format_ARGB32_Premultiplied);
  int step = 1;
  for (auto _ : state) {
    if (bench.tray.selectedIndex() == 19) step = -1;
    if (bench.tray.selectedIndex() == 0) step = 1;
    bench.tray.moveSelection(step);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    paint(*view, target);
  }
}
BENCHMARK(BM_EntrySwitch)->Unit(benchmark::kMillisecond);

void BM_TrayOpen(benchmark::State& state) {
  Bench bench(20);
  QImage target(424, 188, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto view = bench.view();
    view->show();
    QCoreApplication::sendPostedEvents();
    paint(*view, target);
    state.PauseTiming();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TrayOpen)->Unit(benchmark::kMillisecond);

void BM_FlightFrame(benchmark::State& state) {
  Bench bench(1);
  QWidget window;
  window.resize(424, 248);
  auto view = bench.view(bench.tray.list().entries()[0].id);
  view->setParent(&window);
  view->setGeometry(0, 60, 424, 188);
  window.show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  FlightOverlay* overlay = view->entryView()->redactedCard().overlay();
  if (overlay == nullptr) {
    state.SkipWithError("the card does not fly");
    return;
  }
  overlay->animation().pause();
  QImage target(424, 248, QImage::Format_ARGB32_Premultiplied);
  int ms = 0;
  for (auto _ : state) {
    overlay->animation().setCurrentTime(ms);
    ms = (ms + 16) % 580;
    paint(*overlay, target);
  }
}
BENCHMARK(BM_FlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) { return velquin::bench::runBenchmarksInWidgetApplication(argc, argv); }
