// SPDX-License-Identifier: GPL-3.0-or-later
// notch_paint_bench: the cost of one frame of the notch's motion.
//
// BM_ReviewSpringFrame: the content view in a 736 x 584 panel on an 800 x 600
// display, painted at successive points of the spring from the expanded body to
// the review body, shadow included. BM_RecoilFrame: the view over an open tray
// holding one copy with real thumbnails, painted mid-squash, when the tray is
// drawn from a render of it scaled with the body.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "app/core/NotchModel.h"
#include "app/core/Pile.h"
#include "app/views/NotchContentView.h"
#include "bench/support/BenchTray.h"
#include "bench/support/WidgetBenchmarkMain.h"

namespace velquin {
namespace {

using bench::BenchTray;

struct Bench : BenchTray {
  Bench() : model(NotchGeometry(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt)) {
    view = std::make_unique<NotchContentView>(model, motion,
                                              NotchContentSources{pile, tray, [this] { return viewServices(); }});
    view->resize(736, 584);
    view->show();
    QCoreApplication::processEvents();
  }

  void addCopy() {
    const std::filesystem::path path = image("copy.png");
    BenchTray::addCopy(path, path);
  }

  Pile pile;
  NotchModel model;
  std::unique_ptr<NotchContentView> view;
};

void paint(QWidget& widget, QImage& target) {
  target.fill(Qt::transparent);
  QPainter painter(&target);
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_ReviewSpringFrame(benchmark::State& state) {
  Bench bench;
  bench.model.setPhase(NotchPhase::hovering());
  bench.view->phaseAnimation().setCurrentTime(bench.view->phaseAnimation().duration());
  bench.model.setPhase(NotchPhase::review());
  QVariantAnimation& spring = bench.view->phaseAnimation();
  spring.pause();
  QImage target(736, 584, QImage::Format_ARGB32_Premultiplied);
  int ms = 0;
  for (auto _ : state) {
    spring.setCurrentTime(ms);
    ms = (ms + 16) % spring.duration();
    paint(*bench.view, target);
  }
}
BENCHMARK(BM_ReviewSpringFrame)->Unit(benchmark::kMillisecond);

void BM_RecoilFrame(benchmark::State& state) {
  Bench bench;
  bench.addCopy();
  bench.model.setPhase(NotchPhase::tray());
  bench.view->phaseAnimation().setCurrentTime(bench.view->phaseAnimation().duration());
  bench.view->fadeAnimation().setCurrentTime(bench.view->fadeAnimation().duration());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  bench.model.setRecoil(true);
  QVariantAnimation& recoil = bench.view->recoilAnimation();
  recoil.pause();
  QImage target(736, 584, QImage::Format_ARGB32_Premultiplied);
  int ms = 0;
  for (auto _ : state) {
    recoil.setCurrentTime(1 + ms);
    ms = (ms + 16) % 128;
    paint(*bench.view, target);
  }
}
BENCHMARK(BM_RecoilFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) { return velquin::bench::runBenchmarksInWidgetApplication(argc, argv); }
