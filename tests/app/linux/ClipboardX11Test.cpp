// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard port on the suite's X server, against xclip as the other client.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <thread>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/ScreenshotWatcher.h"
#include "app/linux/X11ClipboardPort.h"
#include "app/scheduling/SystemScheduler.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// A plain fill compresses to a few bytes, while noise from a generator seeded with 7 gives the
// same large, barely compressible image on every run; each random pixel is ORed with 0xff000000 so
// its alpha byte is set, as Format_RGB32 expects.
QByteArray png(int width, int height, bool noise) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(51, 102, 170));
  if (noise) {
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) line[x] = random.generate() | 0xff000000u;
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", 0);
  return bytes;
}

// xclip reads its input from a path, so the bytes are written under the build directory's
// clipboard-x11 folder, replacing a file of the same name; the full path is returned.
QString buildFile(const QString& name, const QByteArray& bytes) {
  const QString folder = VELQUIN_BUILD_DIR "/clipboard-x11";
  QDir().mkpath(folder);
  QFile file(folder + '/' + name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

// Runs xclip without blocking the event loop, which serves our own clipboard.
QByteArray xclip(const QStringList& arguments) {
  // A blocking waitForFinished would stall the loop that must answer xclip's selection requests
  // when it reads a clipboard this program owns; the output is read only after the process has
  // stopped, within 60 s.
  QProcess process;
  process.start("xclip", arguments);
  EXPECT_TRUE(test::runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
  return process.readAllStandardOutput();
}

// A client that takes the clipboard and then never reads its connection again.
class SilentOwner {
 public:
  // Connects to the default display, makes a 1x1 input-only window and makes it the owner of
  // CLIPBOARD; the input-focus reply is a round trip, so the server has handled the ownership
  // request before the constructor returns.
  SilentOwner() {
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* clipboard =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    xcb_set_selection_owner(connection_, window, clipboard->atom, XCB_CURRENT_TIME);
    std::free(clipboard);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  // Disconnecting destroys the window, and the X server then drops its ownership of the selection.
  ~SilentOwner() { xcb_disconnect(connection_); }

 private:
  xcb_connection_t* connection_;
};

// Each test gets a fresh port bound to `writer_` on the shared GUI application.
class ClipboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    port_ = std::make_unique<X11ClipboardPort>(writer_);
  }

  // The change count must rise exactly once for one takeover; the list of formats must show the
  // image type but not the TARGETS meta-target, and the data read back must match the file byte
  // for byte.
  void expectPngFromXclip(const QByteArray& bytes, const QString& name) {
    const std::int64_t before = port_->changeCount();
    const QString file = buildFile(name, bytes);
    xclip({"-selection", "clipboard", "-t", "image/png", "-i", file});
    ASSERT_TRUE(test::runEventsUntil([&] { return port_->changeCount() > before; }));
    EXPECT_EQ(port_->changeCount(), before + 1);
    EXPECT_TRUE(port_->formats().contains("image/png")) << port_->formats().join(' ').toStdString();
    EXPECT_FALSE(port_->formats().contains("TARGETS"));
    EXPECT_TRUE(port_->data("image/png") == bytes) << name.toStdString();
  }

  // Declared before `port_`, so it is built before the port that refers to it and destroyed after
  // it.
  SystemClipboardWriter writer_;
  std::unique_ptr<X11ClipboardPort> port_;
};

TEST_F(ClipboardX11Test, AnotherClientsImageIsCountedListedAndReadByteForByte) {
  expectPngFromXclip(png(64, 48, false), "shot.png");
}

// The size check makes sure the noisy 2000x2000 PNG really is over 11 MB, so a large transfer is
// exercised and not a small one.
TEST_F(ClipboardX11Test, ALargeImageComesThroughAnIncrementalTransfer) {
  const QByteArray large = png(2000, 2000, true);
  ASSERT_GT(large.size(), 11 * 1000 * 1000);
  expectPngFromXclip(large, "large.png");
}

// formats() runs on a separate thread while this thread keeps processing events; the owner never
// answers, so the call must give up and return an empty list. The timer only ticks while events
// run, so five 100 ms ticks show the loop stayed live for at least about 500 ms of the under-2000
// ms wait.
TEST_F(ClipboardX11Test, AnOwnerThatNeverAnswersCostsUnderTwoSecondsAndNeverTheGuiThread) {
  SilentOwner owner;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(100);
  QElapsedTimer elapsed;
  elapsed.start();
  // Written by the worker thread and polled by this one, hence atomic.
  std::atomic<bool> done = false;
  // Starts as a non-empty list, so an empty one proves formats() returned and replaced it.
  QStringList formats{"unset"};
  std::thread worker([&] {
    formats = port_->formats();
    done = true;
  });
  ASSERT_TRUE(test::runEventsUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_LT(elapsed.elapsed(), 2000);
  EXPECT_TRUE(formats.isEmpty());
  EXPECT_GE(ticks, 5);
}

// One write raises the count by one; other clients must see the image and both file-list targets.
TEST_F(ClipboardX11Test, WrittenFilesAndImagePasteInOtherClients) {
  const QByteArray image = png(80, 60, false);
  const std::int64_t before = port_->changeCount();
  port_->write({"image/png", image, {"/tmp/redacted copy_r.png"}});
  EXPECT_EQ(port_->changeCount(), before + 1);
  const QStringList targets = QString::fromUtf8(xclip({"-selection", "clipboard", "-o", "-t", "TARGETS"})).split('\n');
  for (const char* expected : {"image/png", "text/uri-list", "x-special/gnome-copied-files"}) {
    EXPECT_TRUE(targets.contains(expected)) << expected;
  }
  EXPECT_TRUE(xclip({"-selection", "clipboard", "-o", "-t", "image/png"}) == image);
  // The space in the file name is percent-encoded as %20 in the URI; trimmed() removes the line
  // ending that follows it.
  EXPECT_EQ(port_->data("text/uri-list").trimmed(), "file:///tmp/redacted%20copy_r.png");
}

// A clipboard manager takes the clipboard over after the program wrote its copy,
// serving the image alone: the watcher knows it by its bytes and does not offer
// it. Another image served the same way is offered.
TEST_F(ClipboardX11Test, TheProgramsImageServedBackByAnotherClientIsNotOffered) {
  // File sources never report anything here, so any offer can only come from the clipboard.
  struct NoFiles : ScreenshotFileSource {
    void start(Date, AddedPaths) override {}
    void stop() override {}
  } files;
  SystemScheduler scheduler;
  QThreadPool pool;
  ScreenshotWatcher watcher(scheduler, *port_, files, pool);
  int offers = 0;
  // Only clipboard offers are counted.
  watcher.onScreenshot = [&](const ScreenshotOffer& offer) { offers += offer.isClipboard() ? 1 : 0; };
  watcher.start();

  // A noisy image, so its bytes differ from the plain one posted at the end.
  const QByteArray copy = png(96, 64, true);
  const QString copyFile = buildFile("own copy_r.png", copy);
  ClipboardScreenshot::copy(*port_, {QFile::encodeName(copyFile).toStdString()},
                            QFile::encodeName(copyFile).toStdString());
  // This program owns the clipboard now, so xclip's read is answered by the port while xclip()
  // keeps the loop running.
  const QByteArray served = xclip({"-selection", "clipboard", "-o", "-t", "image/png"});
  ASSERT_TRUE(served == copy);
  const std::int64_t before = port_->changeCount();
  // Another client takes the clipboard over with the very same bytes, as a clipboard manager
  // would.
  xclip({"-selection", "clipboard", "-t", "image/png", "-i", buildFile("taken over.png", served)});
  ASSERT_TRUE(test::runEventsUntil([&] { return port_->changeCount() > before; }));
  // Four polls later, still no offer.
  QElapsedTimer polls;
  polls.start();
  ASSERT_TRUE(test::runEventsUntil([&] { return polls.elapsed() > 2000; }));
  EXPECT_EQ(offers, 0);

  // Same size, different bytes: this image is not the program's own, so exactly one offer must
  // follow.
  xclip({"-selection", "clipboard", "-t", "image/png", "-i", buildFile("new shot.png", png(96, 64, false))});
  EXPECT_TRUE(test::runEventsUntil([&] { return offers == 1; }));
  // Stopping ends polling; waiting on the pool lets jobs already running finish before the watcher
  // and the pool are destroyed at the end of the scope.
  watcher.stop();
  pool.waitForDone();
}

}  // namespace
}  // namespace velquin
