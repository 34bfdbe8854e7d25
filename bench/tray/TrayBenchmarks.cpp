// SPDX-License-Identifier: GPL-3.0-or-later
// Tray additions and the thumbnail time-out, in real time on the real scheduler.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "tests/support/E2EPdfMaker.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// Its request drops the callback, so a thumbnail asked of it never arrives; BM_ThumbnailTimeout
// relies on that so that only the tray's own time-out can end the wait.
class NeverAnsweringGenerator final : public ThumbnailGenerator {
 public:
  void request(const fs::path&, Done) override {}
};

QTemporaryDir& scratch() {
  // Static, so the files made on the first call to BM_TrayAdd stay on disk until the program
  // exits.
  static QTemporaryDir folder;
  return folder;
}

// A 4000x3000 photo-like JPEG (gradients and grain, so it compresses like one).
fs::path makeJpeg(const QString& name) {
  QImage photo(4000, 3000, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient gradient(0, 0, 4000, 3000);
  gradient.setColorAt(0, QColor(20, 60, 140));
  gradient.setColorAt(1, QColor(230, 190, 120));
  painter.fillRect(photo.rect(), gradient);
  painter.end();
  // The fixed seed makes every run draw the same grain. The grain lies in -12..11 (0..23 minus
  // 12), and the clamp keeps each channel in 0..255: a red of 5 with a grain of -12 becomes 0.
  std::mt19937 random(7);
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      const int grain = static_cast<int>(random() % 24) - 12;
      const QRgb pixel = line[x];
      line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                     std::clamp(qBlue(pixel) + grain, 0, 255));
    }
  }
  const QString path = scratch().filePath(name);
  photo.save(path, "JPEG", 90);
  return path.toStdString();
}

fs::path makePdf(const QString& name) {
  // One page of 50 text lines, each holding the same IBAN-like string.
  testing::PdfPage page;
  for (int i = 0; i < 50; ++i) {
    page.lines.push_back("Invoice line " + QString::number(i) + ": IBAN IT60X0542811101000000123456");
  }
  QFile file(scratch().filePath(name));
  file.open(QIODevice::WriteOnly);
  file.write(testing::makeTextPdf({page}));
  return file.fileName().toStdString();
}

fs::path makeDocx(const QString& name) {
  const QString path = scratch().filePath(name);
  // The docx is made in a python3 child using the docx module, which writes to the path passed as
  // sys.argv[1]; execute blocks until the child ends.
  QProcess::execute("/usr/bin/python3",
                    {"-c",
                     "import docx,sys; d=docx.Document(); d.add_paragraph('Dear Mario Rossi'); "
                     "d.save(sys.argv[1])",
                     path});
  return path.toStdString();
}

// Sleeps in the event loop until `done`; every answer arrives as an event.
void waitFor(const bool& done) {
  while (!done) {
    // WaitForMoreEvents sleeps until an event arrives instead of spinning, and `done` is only set
    // by a callback delivered as an event.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

struct Services {
  SystemScheduler scheduler;
  RecordingClipboardWriter clipboard;
  RecordingFileRevealer revealer;
};

// Arguments: 0 JPEG, 1 PDF, 2 docx; original and copy are two files of the kind.
void BM_TrayAdd(benchmark::State& state) {
  // Static, so the six files are made once, on the first case run, and not again for each
  // argument.
  static const std::vector<std::pair<fs::path, fs::path>> files = {
      {makeJpeg("photo.jpg"), makeJpeg("photo_r.jpg")},
      {makePdf("invoice.pdf"), makePdf("invoice_r.pdf")},
      {makeDocx("letter.docx"), makeDocx("letter_r.docx")},
  };
  // state.range(0) indexes both `files` and `labels`, so the arguments must stay within 0..2.
  const auto& [original, redacted] = files[static_cast<std::size_t>(state.range(0))];
  static const char* const labels[] = {"12-Mpx JPEG", "A4 PDF", "docx"};
  state.SetLabel(labels[state.range(0)]);
  Services services;
  FileThumbnailGenerator generator;
  Tray tray(TrayServices{services.scheduler, generator, services.clipboard, services.revealer,
                         scratch().filePath("Redacted").toStdString()});
  // Each iteration adds a new entry with a fresh id to the same tray, so the tray grows over the
  // run. The time includes the wait until add calls back.
  for (auto _ : state) {
    TrayEntry entry;
    entry.id = Uuid::random();
    entry.original = original;
    entry.redacted = redacted;
    entry.date = currentDate();
    bool done = false;
    tray.add(entry, [&] { done = true; });
    waitFor(done);
  }
}
BENCHMARK(BM_TrayAdd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The generator never answers, so the callback runs only when the tray gives up, and the measured
// time is the thumbnail time-out itself.
void BM_ThumbnailTimeout(benchmark::State& state) {
  Services services;
  NeverAnsweringGenerator generator;
  Tray tray(TrayServices{services.scheduler, generator, services.clipboard, services.revealer,
                         "/nowhere"});
  for (auto _ : state) {
    bool done = false;
    tray.thumbnail("/nowhere/scan.png", &tray, [&](QImage) { done = true; });
    waitFor(done);
  }
}
// One iteration in each of 8 repetitions; only the aggregates are reported, plus "max", the
// longest wait seen.
BENCHMARK(BM_ThumbnailTimeout)
    ->Iterations(1)
    ->Repetitions(8)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& values) {
                          return *std::max_element(values.begin(), values.end());
                        })
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksInGuiApplication(argc, argv);
}
