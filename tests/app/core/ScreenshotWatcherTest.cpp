// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/core/MemoryClipboardPort.h"
#include "app/core/ScreenshotWatcher.h"
#include "app/scheduling/VirtualScheduler.h"
#include "support/CoreTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

struct ScriptedFileSource : ScreenshotFileSource {
  int starts = 0;
  int stops = 0;
  std::optional<Date> since;
  AddedPaths added;

  void start(Date from, AddedPaths callback) override {
    ++starts;
    since = from;
    added = std::move(callback);
  }
  void stop() override {
    ++stops;
    added = nullptr;
  }
  void report(const std::vector<fs::path>& paths) const {
    if (added) added(paths);
  }
};

// One handed-on offer together with the virtual time it arrived, compared field by field.
struct HandedOn {
  ScreenshotOffer offer;
  double at;
  friend bool operator==(const HandedOn&, const HandedOn&) = default;
};

// Clipboard content holding a single image/png entry, used as a plain screenshot.
const QMap<QString, QByteArray> kScreenshot = {{"image/png", "\x89PNG..."}};

// The watcher runs on a virtual scheduler, an in-memory clipboard, the scripted file source and a
// real thread pool for clipboard reads. It is declared after all of them because it is built from
// them. Each offer is recorded with the scheduler time, and TearDown waits for the pool so no
// worker job outlives the fixture.
class ScreenshotWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureCoreApplication();
    watcher.onScreenshot = [this](const ScreenshotOffer& offer) {
      offers.push_back({offer, scheduler.now()});
    };
  }
  void TearDown() override { pool.waitForDone(); }

  // Moves virtual time on by `seconds`, letting every clipboard read finish and
  // resume its poll before the next task falls due.
  void run(double seconds) {
    // Moves to each due task in turn, never past the target, and drains the pool after each step.
    // This lets a read finished on a worker schedule its follow-up before time moves on.
    const double target = scheduler.now() + seconds;
    for (;;) {
      const std::optional<double> next = scheduler.nextDueIn();
      if (next && scheduler.now() + *next <= target) {
        scheduler.advance(*next);
      } else {
        scheduler.advance(target - scheduler.now());
      }
      test::finishWorkerJobs(pool);
      // Stops at the target only once nothing is due at zero delay. A task just scheduled by a
      // finished read still runs, which is why even run(0) makes progress.
      if (scheduler.now() >= target && !(scheduler.nextDueIn() && *scheduler.nextDueIn() == 0)) {
        break;
      }
    }
  }

  // Only texts in the "screenshots" log category are compared.
  QStringList logLines() const { return capture.texts("screenshots"); }

  LogCapture capture;
  VirtualScheduler scheduler;
  MemoryClipboardPort clipboard{100000};
  ScriptedFileSource files;
  QThreadPool pool;
  ScreenshotWatcher watcher{scheduler, clipboard, files, pool};
  std::vector<HandedOn> offers;
};

// A second start or stop does nothing. The file source starts and stops once, each state is logged
// once, and nothing is left scheduled afterwards. The source's start time is the scheduler's wall
// clock.
TEST_F(ScreenshotWatcherTest, StartAndStopAreIdempotent) {
  watcher.start();
  watcher.start();
  EXPECT_TRUE(watcher.isRunning());
  EXPECT_EQ(files.starts, 1);
  EXPECT_EQ(files.since, scheduler.wallNow());
  run(2);
  watcher.stop();
  watcher.stop();
  EXPECT_EQ(files.stops, 1);
  EXPECT_EQ(logLines(), QStringList({"Watching for new screenshots", "Stopped watching for screenshots"}));
  run(0);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The image present at start is never offered. Setting the same content again is a new clipboard
// change, and it is offered once, at the next poll at 1.5. Later polls do not repeat it.
TEST_F(ScreenshotWatcherTest, OnlyNewPlainImagesOnTheClipboardAreOffered) {
  clipboard.setContent(kScreenshot);
  watcher.start();
  run(1.2);
  EXPECT_TRUE(offers.empty()) << "the image present at start";

  clipboard.setContent(kScreenshot);
  // The change count after this write identifies the offer.
  const std::int64_t count = clipboard.changeCount();
  run(0.3);
  EXPECT_EQ(offers, (std::vector<HandedOn>{{ScreenshotOffer::clipboard(count), 1.5}}));
  run(2);
  EXPECT_EQ(offers.size(), 1u);

  // The program's own write through ClipboardScreenshot::copy, plain text, HTML beside an image,
  // and an image beside text are all skipped. Only the earlier offer remains, with one "copied"
  // log line.
  ClipboardScreenshot::copy(clipboard, {"/home/u/shot_r.png"}, std::nullopt);
  run(0.5);
  clipboard.setContent({{"text/plain", "hello"}});
  run(0.5);
  clipboard.setContent({{"text/html", "<img>"}, {"image/png", "png"}});
  run(0.5);
  clipboard.setContent({{"image/png", "png"}, {"text/plain", "caption"}});
  run(0.5);
  EXPECT_EQ(offers.size(), 1u) << "our own write, text, HTML and an image with text";
  EXPECT_EQ(logLines().count("A screenshot was copied"), 1);
}

// After the program puts a redacted copy on the clipboard, a clipboard manager
// may take the clipboard over and offer the image alone: a new change of a plain
// image, but the program's own copy, byte for byte.
TEST_F(ScreenshotWatcherTest, TheProgramsOwnImageTakenOverByAClipboardManagerIsNotOffered) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray copyBytes("\x89PNG redacted copy", 19);
  // Read by its bytes: the name is not valid UTF-8.
  const fs::path copy = fs::path(QFile::encodeName(folder.path()).toStdString()) / "shot_r \xE9.png";
  std::ofstream(copy, std::ios::binary).write(copyBytes.constData(), copyBytes.size());
  struct Case {
    const char* name;
    QMap<QString, QByteArray> content;
    bool offered;
  };
  // Content whose image equals the bytes the program last wrote, alone or beside another image
  // type, is not offered. Any other bytes are offered, even the copy with one zero byte appended.
  const Case cases[] = {
      {"the copy alone", {{"image/png", copyBytes}}, false},
      {"the copy beside another image type", {{"image/png", copyBytes}, {"image/bmp", "BM"}}, false},
      {"another image", {{"image/png", "\x89PNG another screenshot"}}, true},
      {"the copy one byte longer", {{"image/png", copyBytes + '\0'}}, true},
  };
  watcher.start();
  for (const Case& c : cases) {
    // Each case starts with the program writing its copy. The clipboard is then replaced, and each
    // 0.6 s run lets a poll see the new state.
    ClipboardScreenshot::copy(clipboard, {copy}, copy);
    // Confirms that the clipboard write carried the file's bytes as its image.
    ASSERT_EQ(clipboard.writes().back().imageBytes, copyBytes);
    run(0.6);
    offers.clear();
    clipboard.setContent(c.content);
    run(0.6);
    EXPECT_EQ(offers.size(), c.offered ? 1u : 0u) << c.name;
  }
  // Once the program writes no image, nothing of its own is recognised any more.
  ClipboardScreenshot::copy(clipboard, {"/home/u/notes_r.pdf"}, std::nullopt);
  run(0.6);
  offers.clear();
  clipboard.setContent({{"image/png", copyBytes}});
  run(0.6);
  EXPECT_EQ(offers.size(), 1u);
}

// A clipboard manager that serves the program's copy encoded anew (another PNG
// compression, or as BMP) serves the same picture: not offered; another picture
// is.
TEST_F(ScreenshotWatcherTest, TheProgramsOwnPictureEncodedAnewIsNotOffered) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Every pixel's colour comes from its coordinates, so the picture has real content for the
  // encoders to work on.
  QImage picture(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
  // Encodes an image in memory through QBuffer, in the given format and quality.
  const auto encoded = [](const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
  };
  // Quality 0 and quality 100 give different PNG bytes for the same picture. The ASSERT below
  // makes sure the first case really tests a new encoding.
  const QByteArray copyBytes = encoded(picture, "png", 0);
  const fs::path copy = fs::path(QFile::encodeName(folder.path()).toStdString()) / "shot_r.png";
  std::ofstream(copy, std::ios::binary).write(copyBytes.constData(), copyBytes.size());
  // other differs from picture in a single pixel.
  QImage other = picture.copy();
  other.setPixel(10, 10, qRgb(255, 255, 255));
  struct Case {
    const char* name;
    QMap<QString, QByteArray> content;
    bool offered;
  };
  // The same picture in another PNG compression or as BMP is not offered; a picture one pixel
  // different is.
  const Case cases[] = {
      {"the picture compressed anew", {{"image/png", encoded(picture, "png", 100)}}, false},
      {"the picture as BMP", {{"image/bmp", encoded(picture, "bmp", -1)}}, false},
      {"another picture", {{"image/png", encoded(other, "png", 100)}}, true},
  };
  ASSERT_NE(cases[0].content.first(), copyBytes);
  watcher.start();
  for (const Case& c : cases) {
    ClipboardScreenshot::copy(clipboard, {copy}, copy);
    run(0.6);
    offers.clear();
    clipboard.setContent(c.content);
    run(0.6);
    EXPECT_EQ(offers.size(), c.offered ? 1u : 0u) << c.name;
  }
}

// A change set at 0.6 is seen by the check at 0.7, and stopping right after still lets that check
// hand on its offer. A later change is never read, and nothing stays scheduled.
TEST_F(ScreenshotWatcherTest, StopDuringTheWaitStillRunsThatCyclesCheckOnce) {
  watcher.start();
  run(0.6);
  clipboard.setContent(kScreenshot);
  run(0.1);
  watcher.stop();
  run(0);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_DOUBLE_EQ(offers[0].at, 0.7);
  clipboard.setContent(kScreenshot);
  run(3);
  EXPECT_EQ(offers.size(), 1u);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The same path reported twice, and again after a restart, is offered only once, because
// offeredFiles survives stop and start. Each file is handed on one second after its report: a is
// reported at 0 and offered at 1.0, b at 1.5 and offered at 2.5.
TEST_F(ScreenshotWatcherTest, EachFileIsOfferedOnceAcrossStopAndStart) {
  watcher.start();
  files.report({"/home/u/Pictures/Screenshots/a.png"});
  files.report({"/home/u/Pictures/Screenshots/a.png"});
  run(1.5);
  watcher.stop();
  watcher.start();
  files.report({"/home/u/Pictures/Screenshots/a.png", "/home/u/Pictures/Screenshots/b.png"});
  run(1.5);
  EXPECT_EQ(offers,
            (std::vector<HandedOn>{
                {ScreenshotOffer::file("/home/u/Pictures/Screenshots/a.png"), 1.0},
                {ScreenshotOffer::file("/home/u/Pictures/Screenshots/b.png"), 2.5},
            }));
  EXPECT_EQ(logLines().count("A screenshot was saved"), 2);
  EXPECT_EQ(watcher.offeredFiles().size(), 2u);
}

// A capture offered once, then renamed or moved by the user, arrives as a new
// path: it is the same file, so it is not offered again. A copy is a new file.
TEST_F(ScreenshotWatcherTest, ARenamedOrMovedScreenshotIsNotOfferedAgain) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Paths are built from the encoded bytes of the folder name, so the non-UTF-8 name in one case
  // works.
  const fs::path base = QFile::encodeName(home.path()).toStdString();
  const fs::path pictures = base / "Pictures" / "Screenshots";
  const fs::path desktop = base / "Desktop";
  fs::create_directories(pictures);
  fs::create_directories(desktop);
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> change;  // the shot's next path
    bool offeredAgain;
  };
  // Renaming in place, moving to another folder and renaming to a non-UTF-8 name all keep the same
  // file, so the second report is not offered. A copy is a new file and is offered.
  const Case cases[] = {
      {"renamed in its folder",
       [&](const fs::path& shot) {
         fs::rename(shot, pictures / "bug-report.png");
         return pictures / "bug-report.png";
       },
       false},
      {"moved to another watched folder",
       [&](const fs::path& shot) {
         fs::rename(shot, desktop / shot.filename());
         return desktop / shot.filename();
       },
       false},
      {"renamed to a name that is not UTF-8",
       [&](const fs::path& shot) {
         fs::rename(shot, pictures / "caf\xE9.png");
         return pictures / "caf\xE9.png";
       },
       false},
      {"copied",
       [&](const fs::path& shot) {
         fs::copy_file(shot, desktop / "copy of it.png");
         return desktop / "copy of it.png";
       },
       true},
  };
  watcher.start();
  int number = 0;
  for (const Case& c : cases) {
    // Each round uses a new screenshot name so earlier rounds cannot interfere.
    const fs::path shot =
        pictures / ("Screenshot from 2026-12-13 12-00-0" + std::to_string(number++) + ".png");
    std::ofstream(shot, std::ios::binary) << "\x89PNG";
    offers.clear();
    files.report({shot});
    run(1.5);
    ASSERT_EQ(offers.size(), 1u) << c.name;
    EXPECT_EQ(offers[0].offer, ScreenshotOffer::file(shot)) << c.name;
    // Not now: the offer is dropped, the file stays.
    const fs::path next = c.change(shot);
    offers.clear();
    files.report({next});
    run(1.5);
    EXPECT_EQ(offers.size(), c.offeredAgain ? 1u : 0u) << c.name;
    // Only the file at its new path is removed; in the copy case the original stays.
    fs::remove(next);
  }
}

// A file reported but not yet handed on when stop is called is dropped and never offered.
TEST_F(ScreenshotWatcherTest, StopDropsFilesStillWaiting) {
  watcher.start();
  files.report({"/s/a.png"});
  run(0.5);
  watcher.stop();
  run(2);
  EXPECT_TRUE(offers.empty());
}

// A clipboard image and a file reported within about a second count as one capture, and only the
// clipboard offer is handed on. Two files are both offered, and a file 2.5 s after the image
// counts as a separate capture. A file waits one second, so the clipboard image at 0.9 replaces
// the file reported at 0.6.
TEST_F(ScreenshotWatcherTest, ClipboardWinsOverTheSameCaptureAsAFile) {
  struct Event {
    double at;
    bool clipboard;  // else a file
  };
  struct Scenario {
    const char* name;
    std::vector<Event> events;
    std::vector<std::pair<bool, double>> handedOn;  // clipboard?, when
  };
  const std::vector<Scenario> scenarios = {
      {"clipboard then file 1.2 s later", {{0.2, true}, {1.7, false}}, {{true, 0.5}}},
      {"file then clipboard 0.3 s later", {{0.6, false}, {0.9, true}}, {{true, 1.0}}},
      {"file then file", {{0.6, false}, {0.9, false}}, {{false, 1.6}, {false, 1.9}}},
      {"clipboard then file 2.5 s later", {{0.2, true}, {3.0, false}}, {{true, 0.5}, {false, 4.0}}},
  };
  for (const Scenario& scenario : scenarios) {
    // Each scenario builds its own clock, clipboard, source and watcher, so every timeline starts
    // at 0.
    VirtualScheduler clock;
    MemoryClipboardPort board(200000);
    ScriptedFileSource source;
    ScreenshotWatcher local(clock, board, source, pool);
    std::vector<std::pair<bool, double>> handedOn;
    local.onScreenshot = [&](const ScreenshotOffer& offer) {
      handedOn.push_back({offer.isClipboard(), clock.now()});
    };
    local.start();
    int fileNumber = 0;
    // Advances this scenario's clock to moment one due task at a time, draining the pool after
    // each step.
    auto runTo = [&](double moment) {
      while (clock.now() < moment) {
        const std::optional<double> next = clock.nextDueIn();
        clock.advance(next && clock.now() + *next <= moment ? *next : moment - clock.now());
        test::finishWorkerJobs(pool);
      }
    };
    for (const Event& event : scenario.events) {
      runTo(event.at);
      if (event.clipboard) {
        board.setContent(kScreenshot);
      } else {
        source.report({"/s/shot" + std::to_string(fileNumber++) + ".png"});
      }
    }
    runTo(6);
    ASSERT_EQ(handedOn.size(), scenario.handedOn.size()) << scenario.name;
    for (std::size_t i = 0; i < handedOn.size(); ++i) {
      EXPECT_EQ(handedOn[i].first, scenario.handedOn[i].first) << scenario.name;
      EXPECT_NEAR(handedOn[i].second, scenario.handedOn[i].second, 1e-9) << scenario.name;
    }
    // The watcher is stopped, and time runs on to 7 before the next scenario builds a new one.
    local.stop();
    runTo(7);
  }
}

// Files named as the program's copies are never offered. A remembered copy stays recognised after
// a rename, remembering a file while its report waits still suppresses it, and a remembered path
// suppresses a file written there later. Only the real screenshot is offered, at 1.5.
TEST_F(ScreenshotWatcherTest, TheProgramsOwnCopiesAreNeverOffered) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const fs::path screenshots = QFile::encodeName(folder.path()).toStdString();
  auto write = [&](const char* name) {
    const fs::path file = screenshots / name;
    // The path's bytes are decoded to a QString for QFile, so the file is written under exactly
    // that name.
    QFile out(QFile::decodeName(file.c_str()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x89PNG");
    return file;
  };
  watcher.start();

  // Named as a copy: never offered, whether or not the program remembers writing it.
  files.report({write("Screenshot from 2026-12-13 11-10-00_r.png"),
                write("Screenshot from 2026-12-13 11-10-00_r 2.png")});
  // Remembered, then renamed by the user to a screenshot's name.
  const fs::path copy = write("Invoice_r.png");
  watcher.rememberWrittenCopy(copy);
  const fs::path renamed = screenshots / "Screenshot from 2026-12-13 11-11-00.png";
  fs::rename(copy, renamed);
  files.report({renamed});
  // Remembered only while its report waits.
  const fs::path late = write("Screenshot from 2026-12-13 11-12-00.png");
  files.report({late});
  run(0.5);
  // Remembered at 0.5, before this file's one-second wait ends.
  watcher.rememberWrittenCopy(late);
  // Remembered by path though gone, then reported again under that path.
  watcher.rememberWrittenCopy(screenshots / "Screenshot from 2026-12-13 11-13-00.png");
  files.report({write("Screenshot from 2026-12-13 11-13-00.png")});
  // A real screenshot beside them.
  const fs::path shot = write("Screenshot from 2026-12-13 11-14-00.png");
  files.report({shot});
  run(2);
  EXPECT_EQ(offers, (std::vector<HandedOn>{{ScreenshotOffer::file(shot), 1.5}}));
  EXPECT_EQ(logLines().count("A screenshot was saved"), 1);
}

}  // namespace
}  // namespace velquin
