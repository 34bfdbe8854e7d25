// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "app/scheduling/SystemScheduler.h"
#include "app/linux/InotifyScreenshotSource.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

QByteArray pngBytes() {
  QImage image(96, 64, QImage::Format_RGB32);
  image.fill(QColor(51, 102, 170));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
  QFile file(path);
  ASSERT_TRUE(file.open(mode)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A home of the test's own (in the build tree, whose file system keeps birth
// times) with XDG Pictures in user-dirs.dirs, and a running source.
class InotifyScreenshotSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    ASSERT_TRUE(home_.isValid());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved_.emplace_back(name, qgetenv(name));
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(".config")));
    QDir(home_.path()).mkpath(".config");
    writeFile(home_.filePath(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    QDir(home_.path()).mkpath("Pictures");
    scheduler_ = std::make_unique<SystemScheduler>();
    source_ = std::make_unique<InotifyScreenshotSource>(*scheduler_);
  }
  void TearDown() override {
    source_.reset();
    for (const auto& [name, value] : saved_) qputenv(name, value);
  }

  QString path(const QString& relative) const { return home_.filePath(relative); }

  void start() {
    source_->start(currentDate(), [this](const std::vector<std::filesystem::path>& paths) {
      for (const auto& file : paths) {
        reported_ << QFile::decodeName(file.c_str());
        reportedPaths_.push_back(file);
      }
    });
  }

  // Writes a complete screenshot as `marker` and waits for its report: every
  // event before it has been looked at by then.
  void expectOnlyAfterMarker(const QString& marker, const QStringList& expected) {
    writeFile(marker, pngBytes());
    ASSERT_TRUE(test::runEventsUntil([&] { return reported_.contains(marker); }));
    QStringList all = expected;
    all << marker;
    EXPECT_EQ(reported_, all);
  }

  QTemporaryDir home_{QStringLiteral(VELQUIN_BUILD_DIR "/inotify-home-XXXXXX")};
  std::vector<std::pair<const char*, QByteArray>> saved_;
  std::unique_ptr<SystemScheduler> scheduler_;
  std::unique_ptr<InotifyScreenshotSource> source_;
  QStringList reported_;
  std::vector<std::filesystem::path> reportedPaths_;
};

// The longest stretch of CPU time the GUI thread spends between two turns of its
// event loop, seen by a 5 ms timer; the wall-clock gaps are kept for the record.
// CPU time, not the wall clock, is what tells work done on the GUI thread from a
// busy machine that merely delays it.
class GuiWatchdog {
 public:
  GuiWatchdog() {
    last_ = now();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Times current = now();
      longestCpu_ = std::max(longestCpu_, current.cpu - last_.cpu);
      longestWall_ = std::max(longestWall_, current.wall - last_.wall);
      last_ = current;
    });
    timer_.start(5);
  }
  double longestCpuGap() const { return longestCpu_; }
  double longestWallGap() const { return longestWall_; }

 private:
  struct Times {
    double cpu;
    double wall;
  };
  static Times now() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    return {cpu.tv_sec + cpu.tv_nsec / 1e9, wall.tv_sec + wall.tv_nsec / 1e9};
  }

  QTimer timer_;
  Times last_{};
  double longestCpu_ = 0;
  double longestWall_ = 0;
};

TEST_F(InotifyScreenshotSourceTest, AScreenshotWrittenInTwoChunksIsReportedOnceWhenComplete) {
  QDir(path("Pictures")).mkdir("Screenshots");
  start();
  const QString shot = path("Pictures/Screenshots/Screenshot from 2024-05-01 12-34-56.png");
  const QByteArray bytes = pngBytes();
  writeFile(shot, bytes.left(bytes.size() / 2));
  bool secondWritten = false;
  QTimer::singleShot(300, [&] {
    writeFile(shot, bytes.mid(bytes.size() / 2), QIODevice::Append);
    secondWritten = true;
  });
  ASSERT_TRUE(test::runEventsUntil([&] { return !reported_.isEmpty(); }));
  EXPECT_TRUE(secondWritten);
  expectOnlyAfterMarker(path("Pictures/Screenshots/Screenshot from 2024-05-01 12-35-00.png"), {shot});
}

// A JPEG that Qt would already decode when cut short: it is reported only once
// its end marker is written, however long the writer pauses between chunks.
TEST_F(InotifyScreenshotSourceTest, AJpegWrittenInSlowChunksIsReportedOnlyWhenComplete) {
  start();
  QImage image(320, 240, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "JPEG", 95));
  const QString shot = path("Pictures/Screenshot_20240501_120000.jpg");
  constexpr int chunks = 6;
  const qsizetype chunkSize = bytes.size() / chunks + 1;
  int written = 0;
  writeFile(shot, bytes.left(chunkSize));
  written = 1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    EXPECT_TRUE(reported_.isEmpty()) << "reported after " << written << " chunks";
    writeFile(shot, bytes.mid(written * chunkSize, chunkSize), QIODevice::Append);
    if (++written == chunks) timer.stop();
  });
  timer.start(350);
  ASSERT_TRUE(test::runEventsUntil([&] { return !reported_.isEmpty(); }));
  EXPECT_EQ(written, chunks);
  expectOnlyAfterMarker(path("Pictures/Screenshot_20240501_120001.png"), {shot});
}

TEST_F(InotifyScreenshotSourceTest, ANameThatIsNotUtf8IsReportedByItsBytes) {
  QDir(path("Pictures")).mkdir("Screenshots");
  start();
  const std::filesystem::path folder = QFile::encodeName(path("Pictures/Screenshots")).toStdString();
  const std::filesystem::path shot = folder / "Bildschirmfoto vom 2024-05-01 \xFC\xE9.png";
  const QByteArray bytes = pngBytes();
  std::ofstream(shot, std::ios::binary).write(bytes.constData(), bytes.size());
  ASSERT_TRUE(test::runEventsUntil([&] { return !reportedPaths_.empty(); }));
  EXPECT_EQ(reportedPaths_, std::vector<std::filesystem::path>{shot});
}

// A screenshot of 7680 x 4320 pixels is read and decoded whole before it is
// reported; the GUI thread keeps answering meanwhile.
TEST_F(InotifyScreenshotSourceTest, ALargeScreenshotIsCheckedOffTheGuiThread) {
  // Gradients with noise in one channel: a file of some megabytes whose decode
  // takes a good part of a second.
  QImage image(7680, 4320, QImage::Format_RGB32);
  std::uint32_t noise = 1;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      line[x] = qRgb(x * 255 / 7680, y * 255 / 4320, noise >> 24);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(80);
  ASSERT_TRUE(writer.write(image));
  image = QImage();
  QDir(path("Pictures")).mkdir("Screenshots");
  start();
  const std::filesystem::path shot =
      QFile::encodeName(path("Pictures/Screenshots/Screenshot from 2024-05-01 12-00-00.png")).toStdString();
  GuiWatchdog watchdog;
  // Written by another thread, as a screenshot tool would, so the GUI thread's
  // time is its own.
  std::thread writing([&] { std::ofstream(shot, std::ios::binary).write(bytes.constData(), bytes.size()); });
  const bool reported = test::runEventsUntil([&] { return !reportedPaths_.empty(); }, 60000);
  writing.join();
  ASSERT_TRUE(reported);
  EXPECT_EQ(reportedPaths_, std::vector<std::filesystem::path>{shot});
  RecordProperty("longestWallGapMs", static_cast<int>(watchdog.longestWallGap() * 1000));
  EXPECT_LT(watchdog.longestCpuGap(), 0.1) << "wall " << watchdog.longestWallGap() << " s";
}

TEST_F(InotifyScreenshotSourceTest, NamesDecideInPicturesAndFilesFromBeforeTheStartAreNotReported) {
  const QString earlier = path("Pictures/Screenshot from 2024-04-30 08-00-00.png");
  writeFile(earlier, pngBytes());
  // Older than the start by more than file times may lag the clock.
  const Date written = currentDate();
  ASSERT_TRUE(test::runEventsUntil([&] { return currentDate() - written > Seconds(0.2); }));
  start();
  writeFile(path("Pictures/holiday.png"), pngBytes());
  writeFile(path("Pictures/Screenshot_20240501_123456.txt"), "text");
  writeFile(earlier, "", QIODevice::Append);
  const QString kde = path("Pictures/Screenshot_20240501_123456.png");
  writeFile(kde, pngBytes());
  ASSERT_TRUE(test::runEventsUntil([&] { return reported_.contains(kde); }));
  expectOnlyAfterMarker(path("Pictures/Screenshot from 2024-05-01 12-35-00.png"), {kde});
}

TEST_F(InotifyScreenshotSourceTest, AnIncompleteImageIsNotReported) {
  start();
  const QByteArray bytes = pngBytes();
  writeFile(path("Pictures/Screenshot_20240501_000000.png"), bytes.left(bytes.size() - 12));
  writeFile(path("Pictures/Screenshot_20240501_000001.jpg"), "\xff\xd8\xff\xe0 not a JPEG");
  expectOnlyAfterMarker(path("Pictures/Screenshot_20240501_000002.png"), {});
}

TEST_F(InotifyScreenshotSourceTest, AScreenshotsFolderMadeAfterTheStartIsWatched) {
  start();
  ASSERT_TRUE(QDir(path("Pictures")).mkdir("Screenshots"));
  const QString any = path("Pictures/Screenshots/any name.png");
  writeFile(any, pngBytes());
  ASSERT_TRUE(test::runEventsUntil([&] { return !reported_.isEmpty(); }));
  EXPECT_EQ(reported_, QStringList{any});
}

// A watched folder deleted, or moved to the Trash as a file manager does, is
// watched again once a screenshot tool makes it anew; a screenshot written into
// the moved-away folder is not taken for one at the old path.
TEST_F(InotifyScreenshotSourceTest, ARecreatedFolderIsWatchedAgain) {
  writeFile(path(".config/spectaclerc"), "[General]\ndefaultSaveLocation=file://" +
                                             QFile::encodeName(path("Shots")) + "\n");
  const struct {
    const char* name;
    const char* removed;  // deleted, or moved into the Trash
    bool trashed;
    const char* shots;  // made anew and written to
  } cases[] = {
      {"Screenshots deleted", "Pictures/Screenshots", false, "Pictures/Screenshots"},
      {"Screenshots trashed", "Pictures/Screenshots", true, "Pictures/Screenshots"},
      {"Pictures deleted", "Pictures", false, "Pictures/Screenshots"},
      {"Pictures trashed", "Pictures", true, "Pictures/Screenshots"},
      {"Spectacle's folder deleted", "Shots", false, "Shots"},
      {"Spectacle's folder trashed", "Shots", true, "Shots"},
  };
  QDir(home_.path()).mkpath(".local/share/Trash/files");
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    QDir(home_.path()).mkpath("Pictures/Screenshots");
    QDir(home_.path()).mkpath("Shots");
    start();
    const QString trashed = path(".local/share/Trash/files/" + QString::number(round));
    if (c.trashed) {
      ASSERT_TRUE(QDir().rename(path(c.removed), trashed));
    } else {
      ASSERT_TRUE(QDir(path(c.removed)).removeRecursively());
    }
    // Looked at only once the folder is back: a file there now belongs to the Trash.
    if (c.trashed && QString(c.removed) == QLatin1String(c.shots)) {
      writeFile(trashed + "/Screenshot_20240501_100000.png", pngBytes());
    }
    ASSERT_TRUE(QDir(home_.path()).mkpath(c.shots));
    const QString shot = path(QString(c.shots) + "/Screenshot_20240501_10000" + QString::number(round) + ".png");
    writeFile(shot, pngBytes());
    ASSERT_TRUE(test::runEventsUntil([&] { return reported_.contains(shot); }));
    expectOnlyAfterMarker(path(QString(c.shots) + "/Screenshot_20240501_11000" + QString::number(round) + ".png"),
                          {shot});
    source_->stop();
    reported_.clear();
    reportedPaths_.clear();
  }
}

TEST_F(InotifyScreenshotSourceTest, SpectaclesSaveFolderAndFileNameFormatAreUsed) {
  QDir(home_.path()).mkpath("Shots");
  writeFile(path(".config/spectaclerc"), "[General]\ndefaultSaveLocation=file://" +
                                             QFile::encodeName(path("Shots")) +
                                             "\n[Save]\nsaveFilenameFormat=Capture_%Y-%M-%D_%H%m%S\n");
  start();
  writeFile(path("Shots/other.png"), pngBytes());
  const QString own = path("Shots/Capture_2024-05-01_123456.png");
  writeFile(own, pngBytes());
  const QString kde = path("Shots/Screenshot_20240501_123456.png");
  writeFile(kde, pngBytes());
  ASSERT_TRUE(test::runEventsUntil([&] { return reported_.size() == 2; })) << reported_.join(", ").toStdString();
  // Both were written at once: their reports may come in either order.
  QStringList both = reported_;
  both.sort();
  EXPECT_EQ(both, (QStringList{own, kde}));
  reported_ = both;
  expectOnlyAfterMarker(path("Shots/Screenshot_20240501_123457.png"), {own, kde});
}

TEST_F(InotifyScreenshotSourceTest, TheLocalisedDesktopAndXfcesConfiguredFolderAndTitleAreUsed) {
  writeFile(path(".config/user-dirs.dirs"),
            "XDG_PICTURES_DIR=\"$HOME/Immagini\"\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n");
  for (const char* folder : {"Immagini", "Scrivania", "Catture", ".config/xfce4"}) {
    QDir(home_.path()).mkpath(folder);
  }
  writeFile(path(".config/xfce4/xfce4-screenshooter"),
            "[Preferences]\nscreenshot_dir=file://" + QFile::encodeName(path("Catture")) +
                "\ntitle=Schermata\n");
  start();
  writeFile(path("Scrivania/holiday.png"), pngBytes());
  writeFile(path("Catture/other.png"), pngBytes());
  const QString stamp = path("Scrivania/2026-12-13_11-21-00.png");
  writeFile(stamp, pngBytes());
  ASSERT_TRUE(test::runEventsUntil([&] { return !reported_.isEmpty(); }));
  const QString xfce = path("Catture/Schermata_2026-12-13_11-20-00.png");
  writeFile(xfce, pngBytes());
  ASSERT_TRUE(test::runEventsUntil([&] { return reported_.size() == 2; }));
  expectOnlyAfterMarker(path("Immagini/Screenshot_2026-12-13_11-20-01.png"), {stamp, xfce});
}

}  // namespace
}  // namespace velquin
