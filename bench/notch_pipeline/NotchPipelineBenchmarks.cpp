// SPDX-License-Identifier: GPL-3.0-or-later
// A zone's batch in real time: drop to review, and Redact to the tray.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/core/MemoryClipboardPort.h"
#include "app/core/SettingsStore.h"
#include "app/notch/NotchPanelController.h"
#include "app/notch/PipelineClosures.h"
#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/review/ReviewModel.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "tests/app/support/RecordingNotifier.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using Kind = NotchPhase::Kind;

class NoPanel final : public PanelPort {
 public:
  void applyFrame(const ScreenRect&, const CatcherShape&) override {}
  void setCatcherOpacity(double) override {}
  void orderFront() override {}
  void orderOut() override {}
  void close() override {}
};
class NoPointer final : public PointerPort {
 public:
  ScreenPoint location() const override { return {-10000, -10000}; }
};
class NoBeep final : public Beep {
 public:
  void beep() override {}
};

// The zone and everything behind it, with a 4 KB text file holding an IBAN and an
// e-mail address in a folder of its own (not a temporary one: the copy goes next
// to the original).
struct Pipeline {
  Pipeline() {
    fs::create_directories(folder);
    // Points XDG_DATA_HOME into the bench folder, so anything that reads it from here on writes
    // under folder/data, which the destructor deletes with the rest.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder / "data").string()));
    std::ofstream out(original);
    // The first line holds the values the zone should find; filler lines of 47 bytes follow until
    // the stream passes 4096 bytes, so the file ends at most one filler line past 4 KB.
    out << "Please pay to IBAN IT60X0542811101000000123456 and write to mario.rossi@example.com.\n";
    while (out.tellp() < 4096) out << "Nothing to see on this line, only plain words.\n";
    out.close();
    // Both hooks capture `this` and forward to `closures`; `zone` is declared after `closures`, so
    // it is destroyed first and the hooks never outlive what they call.
    zone.analyze = [this](const fs::path& file, ProgressFn progress,
                          std::function<void(AnalysisResult)> done) {
      closures.analyze(file, std::move(progress), std::move(done));
    };
    zone.redact = [this](const AnalyzedDocument& document, const std::vector<Finding>& findings,
                         std::function<void(RedactionOutcome)> done) {
      closures.redact(document, findings, std::move(done));
    };
  }
  // Removes the whole bench folder: the original, any copies, the settings file and the data
  // directory.
  ~Pipeline() { fs::remove_all(folder); }

  // Runs the Qt event loop, sleeping until each next event, until the zone's phase has the wanted
  // kind; it never returns if that phase is never reached.
  void waitFor(Kind kind) {
    while (zone.model().phase().kind() != kind)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Drops the original as a local-file URL, as a drag would, and blocks until the zone shows its
  // review.
  void dropAndReview() {
    zone.drop({QUrl::fromLocalFile(QString::fromStdString(original.string()))});
    waitFor(Kind::review);
  }
  // Collapses the zone and deletes every file in the folder whose name begins with payment_r;
  // payment.txt does not match, so each iteration starts from the same original.
  void rest() {
    zone.collapse();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("payment_r")) fs::remove(entry.path());
  }

  // Under the working directory rather than a temporary directory, so files written beside the
  // original land in a known place.
  fs::path folder = fs::current_path() / "notch-pipeline-bench";
  fs::path original = folder / "payment.txt";
  SystemScheduler scheduler;
  FileThumbnailGenerator generator;
  RecordingClipboardWriter clipboardWriter;
  RecordingFileRevealer revealer;
  Tray tray{TrayServices{scheduler, generator, clipboardWriter, revealer, folder / "data" / "copies"}};
  SettingsStore store{folder / "settings.json"};
  AppSettings settings{store};
  test::RecordingNotifier notifier;
  QThreadPool pool;
  PipelineClosures closures{PipelineServices{settings, store, tray, notifier, pool}};
  NoPointer pointer;
  NoBeep beep;
  SettableMotionPreference motion{true};
  MemoryClipboardPort clipboard;
  Pile pile;
  // A 1440x900 screen at the origin, with a panel factory that returns a fresh NoPanel each time;
  // declared last so every service it references already exists.
  NotchPanelController zone{NotchGeometry(ScreenRect{0, 0, 1440, 900}, 0, std::nullopt, std::nullopt),
                            [](NotchModel&) { return std::make_unique<NoPanel>(); },
                            ZoneServices{scheduler, pointer, beep, motion, clipboard, pile, tray, pool}};
};

// Only the drop and the wait for review are timed; clearing up runs with the timer paused.
void BM_DropToReview(benchmark::State& state) {
  Pipeline pipeline;
  for (auto _ : state) {
    pipeline.dropAndReview();
    state.PauseTiming();
    pipeline.rest();
    state.ResumeTiming();
  }
}
// Each of 9 repetitions runs exactly 20 iterations, measured on the wall clock in milliseconds,
// and only the aggregates across repetitions are printed.
BENCHMARK(BM_DropToReview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The drop to review and the fetch of the review model run with the timer paused, so only redact()
// through to the tray phase is measured.
void BM_RedactToTray(benchmark::State& state) {
  Pipeline pipeline;
  for (auto _ : state) {
    state.PauseTiming();
    pipeline.dropAndReview();
    std::shared_ptr<ReviewModel> review = pipeline.zone.model().review();
    state.ResumeTiming();
    review->redact();
    pipeline.waitFor(Kind::tray);
    state.PauseTiming();
    pipeline.rest();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RedactToTray)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velquin

// Hands the arguments to the shared runner, which runs the registered benchmarks inside a GUI
// application.
int main(int argc, char** argv) { return velquin::bench::runBenchmarksInGuiApplication(argc, argv); }
