// SPDX-License-Identifier: GPL-3.0-or-later
// A notch zone's world on virtual time: fake panel, pointer, beep, screens and drag
// watcher, a real pile and tray, scripted pipeline closures, and a journal of what
// the panel and the closures were asked to do.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "app/core/Logger.h"
#include "app/core/MemoryClipboardPort.h"
#include "app/core/Pile.h"
#include "app/notch/NotchController.h"
#include "app/review/ReviewModel.h"
#include "library/documents/AnalysisError.h"
#include "app/notch/NotchPanelController.h"
#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "library/tray/AppFolder.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin::test {

// Records every call; `frames` holds the applied panel frames in order.
class FakePanel final : public PanelPort {
 public:
  // The journal is borrowed. ZoneWorld declares `journal` before `zones`, so the controllers and
  // the panels they own are destroyed first.
  explicit FakePanel(QStringList& journal) : journal_(journal) {}

  void applyFrame(const ScreenRect& frame, const CatcherShape& catcher) override {
    // Frames and catchers are pushed together, so frames[i] and catchers[i] come from the same
    // call.
    frames.push_back(frame);
    catchers.push_back(catcher);
    journal_ << QStringLiteral("frame");
  }
  // Opacity is only stored, with no journal line. It starts at 1 and inFront starts false until
  // the controller sets them.
  void setCatcherOpacity(double value) override { opacity = value; }
  void orderFront() override {
    inFront = true;
    journal_ << QStringLiteral("front");
  }
  void orderOut() override {
    inFront = false;
    journal_ << QStringLiteral("out");
  }
  void close() override {
    closed = true;
    journal_ << QStringLiteral("close");
  }

  std::vector<ScreenRect> frames;
  std::vector<CatcherShape> catchers;
  double opacity = 1;
  bool inFront = false;
  bool closed = false;

 private:
  QStringList& journal_;
};

class FakePointer final : public PointerPort {
 public:
  ScreenPoint location() const override { return at; }
  // A far-away default keeps the pointer outside every zone unless a test moves it.
  ScreenPoint at{-10000, -10000};
};

class CountingBeep final : public Beep {
 public:
  void beep() override { ++count; }
  int count = 0;
};

class FakeScreens final : public ScreensPort {
 public:
  std::vector<ScreenInfo> screens() const override { return list; }
  void change(std::vector<ScreenInfo> screens) {
    // The list is replaced before the change callback is called, so a callback that reads
    // screens() sees the new list.
    list = std::move(screens);
    if (onChange) onChange();
  }
  std::vector<ScreenInfo> list;
};

class FakeDragWatching final : public DragWatching {
 public:
  explicit FakeDragWatching(QStringList& journal) : journal_(journal) {}
  void start() override { started = true; }
  void stop() override {
    started = false;
    // Stopping during an active drag reports that the drag ended, so listeners see the same end as
    // a real drop-off.
    if (active) report(false);
  }
  void report(bool isActive) {
    active = isActive;
    journal_ << (isActive ? QStringLiteral("File drag started") : QStringLiteral("File drag ended"));
    // Both journal lines are written before the callback, and the callback runs only when one is
    // set.
    if (onChange) onChange(isActive);
  }
  bool started = false;
  bool active = false;

 private:
  QStringList& journal_;
};

// The memory clipboard, noting every thread that reads its data.
class ReaderNotingClipboard final : public MemoryClipboardPort {
 public:
  QByteArray data(const QString& mimeType) const override {
    {
      const std::lock_guard lock(readersMutex_);
      readers_.insert(QThread::currentThread());
    }
    return MemoryClipboardPort::data(mimeType);
  }
  std::set<QThread*> readers() const {
    const std::lock_guard lock(readersMutex_);
    return readers_;
  }

 private:
  // Both members are mutable because data() is const yet must record the reader and lock.
  mutable std::mutex readersMutex_;
  mutable std::set<QThread*> readers_;
};

// A scripted engine for the zone: each file's analysis and each redaction answer
// after `delay` seconds of virtual time with what the test put in.
struct ScriptedPipeline {
  struct Analysis {
    // A scripted document takes precedence over `error` when the closure builds its result.
    std::optional<AnalyzedDocument> document;
    std::exception_ptr error;
    std::vector<QString> progress;  // sent before the answer
  };

  // The analyze closure reads with operator[], so a path with no script gets an empty Analysis
  // inserted, with neither a document nor an error.
  std::map<std::filesystem::path, Analysis> analyses;
  std::deque<RedactionOutcome> outcomes;
  std::vector<std::filesystem::path> analyzed;
  std::vector<std::vector<Finding>> redacted;
  // The virtual seconds both closures wait before answering. Tests run 0.6 s to get past it.
  double delay = 0.5;
};

class ZoneWorld : public ::testing::Test {
 public:
  // Called once per suite, before any fixture in it.
  static void SetUpTestSuite() { ensureGuiApplication(); }

  void SetUp() override {
    // The old value is kept so TearDown can restore it. The per-test folder is set before the tray
    // and appFolderURL() are created below.
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.string()));
    std::filesystem::create_directories(data_);
    tray = std::make_unique<Tray>(
        TrayServices{scheduler, generator, clipboardWriter, revealer, appFolderURL()});
  }

  void TearDown() override {
    // Pool jobs are awaited before the zones are destroyed. The environment is restored and the
    // folder deleted only after that.
    pool.waitForDone();
    zones.clear();
    qputenv("XDG_DATA_HOME", savedDataHome_);
    std::filesystem::remove_all(data_);
  }

  ZoneServices services() {
    // The bundle holds the world's own members, so zones must not outlive the fixture. TearDown
    // and member order ensure they don't.
    return ZoneServices{scheduler, pointer, beep, motion, clipboard, pile, *tray, pool};
  }

  PanelFactory panelFactory() {
    // The raw pointer is recorded before ownership passes to the controller. A panels entry is
    // valid only while its zone lives.
    return [this](NotchModel&) {
      auto panel = std::make_unique<FakePanel>(journal);
      panels.push_back(panel.get());
      return panel;
    };
  }

  // A zone with scripted closures.
  NotchPanelController& makeZone(const NotchGeometry& geometry) {
    zones.push_back(std::make_unique<NotchPanelController>(geometry, panelFactory(), services()));
    NotchPanelController& zone = *zones.back();
    script(zone);
    return zone;
  }

  void script(NotchPanelController& zone) {
    zone.onAccept = [this](const std::vector<std::filesystem::path>& files) {
      journal << QStringLiteral("accepted %1").arg(files.size());
    };
    zone.analyze = [this](const std::filesystem::path& file, ProgressFn progress,
                          std::function<void(AnalysisResult)> done) {
      pipeline.analyzed.push_back(file);
      // The script is copied now, so edits to pipeline.analyses after this call don't change an
      // answer already scheduled.
      ScriptedPipeline::Analysis answer = pipeline.analyses[file];
      // Scheduled on anchor_ after pipeline.delay. The progress lines go out first, then the
      // result.
      scheduler.after(pipeline.delay, &anchor_, [answer, progress, done] {
        for (const QString& text : answer.progress) progress(text);
        done(AnalysisResult{answer.document, answer.document ? nullptr : answer.error});
      });
    };
    zone.redact = [this](const AnalyzedDocument&, const std::vector<Finding>& findings,
                         std::function<void(RedactionOutcome)> done) {
      pipeline.redacted.push_back(findings);
      // Outcomes are consumed in FIFO order, one per redact call.
      RedactionOutcome outcome = pipeline.outcomes.front();
      pipeline.outcomes.pop_front();
      scheduler.after(pipeline.delay, &anchor_, [outcome, done] { done(outcome); });
    };
    zone.onRedacted = [this](const std::vector<TrayEntry>& entries, const QString& title,
                             const QStringList& failures) {
      // For example: "redacted 2 Title, failed: a | b". The failure part appears only when the
      // failure list is non-empty.
      journal << QStringLiteral("redacted %1 %2").arg(entries.size()).arg(title) +
                     (failures.isEmpty() ? QString() : QStringLiteral(", failed: ") + failures.join(" | "));
      notified.push_back(entries);
    };
  }

  // Runs virtual time forward, delivering queued resumptions between due tasks.
  void run(double seconds) {
    // Each turn delivers posted events, then advances straight to the next due task if it falls
    // within `end`, with a 1e-9 slack for rounding. The remaining time is advanced at the end. For
    // example, run(0.2) with tasks due at 0.08 and 0.16 advances by 0.08, 0.08, then 0.04.
    const double end = scheduler.now() + seconds;
    for (;;) {
      QCoreApplication::sendPostedEvents();
      const std::optional<double> next = scheduler.nextDueIn();
      if (!next || scheduler.now() + *next > end + 1e-9) break;
      scheduler.advance(*next);
    }
    if (end > scheduler.now()) scheduler.advance(end - scheduler.now());
    QCoreApplication::sendPostedEvents();
  }

  // A tray entry for a copy that exists on disk, added to the tray.
  TrayEntry addTrayEntry(const std::string& name) {
    const std::filesystem::path copy = data_ / (name + "_r.png");
    std::filesystem::create_directories(data_);
    // The copy file is written under the per-test data folder, which TearDown removes.
    FILE* file = std::fopen(copy.c_str(), "w");
    std::fputs("copy", file);
    std::fclose(file);
    TrayEntry entry = trayEntry(data_ / (name + ".png"), copy, Date());
    bool done = false;
    tray->add(entry, [&] { done = true; });
    // Waits up to 100 × 10 ms = 1 s of virtual time for the add to finish. `done` is captured by
    // reference, so the callback must have run before this returns.
    for (int turn = 0; turn < 100 && !done; ++turn) run(0.01);
    EXPECT_TRUE(done);
    return entry;
  }

  std::filesystem::path dataFolder() const { return data_; }

  static NotchGeometry pill() {
    // An 800 × 600 screen with no notch height and no side areas.
    return NotchGeometry(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt);
  }
  static NotchGeometry hardware() {
    // A 900-wide screen with a 30-high notch between side areas covering x 0–380 and 520–900.
    return NotchGeometry(ScreenRect{0, 0, 900, 600}, 30, ScreenRect{0, 570, 380, 30},
                         ScreenRect{520, 570, 380, 30});
  }
  // The horizontal middle, one unit inside the maxY edge, so the point lies within the rect.
  static ScreenPoint centre(const ScreenRect& rect) { return {rect.midX(), rect.maxY() - 1}; }

  VirtualScheduler scheduler;
  FakePointer pointer;
  CountingBeep beep;
  SettableMotionPreference motion;
  ReaderNotingClipboard clipboard;
  QThreadPool pool;  // after the clipboard its jobs read
  Pile pile;
  ScriptedThumbnailGenerator generator;
  RecordingClipboardWriter clipboardWriter;
  RecordingFileRevealer revealer;
  std::unique_ptr<Tray> tray;
  QStringList journal;
  std::vector<FakePanel*> panels;
  ScriptedPipeline pipeline;
  std::vector<std::vector<TrayEntry>> notified;
  // Declared after the services, journal, panels and pipeline, so on destruction the controllers
  // go before everything they reference.
  std::vector<std::unique_ptr<NotchPanelController>> zones;
  LogCapture logs;

 private:
  QObject anchor_;
  // Named after the current test and computed when the fixture is constructed, so each test gets
  // its own folder.
  std::filesystem::path data_ = std::filesystem::path(VELQUIN_BUILD_DIR) / "notch-test-data" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
  QByteArray savedDataHome_;
};

}  // namespace velquin::test
