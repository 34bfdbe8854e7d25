// SPDX-License-Identifier: GPL-3.0-or-later
// The drag watcher on the suite's X server: drag-source and windows of this
// process start real Qt drags, xdotool moves the pointer and presses the button as
// a user would.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDrag>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/linux/DragWatcher.h"
#include "app/linux/X11DragEventSource.h"
#include "support/DragSourceProcess.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

class DragWatcherX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureApplication<QApplication>();
    ASSERT_TRUE(folder_.isValid());
    scheduler_ = std::make_unique<SystemScheduler>();
    source_ = std::make_unique<X11DragEventSource>();
    ASSERT_TRUE(source_->isAvailable());
    watcher_ = std::make_unique<DragWatcher>(*scheduler_, *source_);
    watcher_->onChange = [this](bool active) { changes_.push_back(active); };
    watcher_->start();
  }

  QStringList twoFiles() const { return {"files", folder_.filePath("one.pdf"), folder_.filePath("two.png")}; }

  // A file drag from drag-source, shown from start to end.
  void expectFileDrag() {
    test::DragSourceProcess files(twoFiles());
    const std::size_t before = changes_.size();
    files.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 1; }));
    EXPECT_TRUE(changes_.back());
    files.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 2; }));
    EXPECT_FALSE(changes_.back());
    EXPECT_TRUE(files.dropAction() >= 0);
  }

  // A drag of two files out of a window of this process, as the tray starts one,
  // carrying `data`. The button is let go, from a tool running beside the drag's
  // own loop, only once the watcher has seen the drag's owner and the watcher's
  // grace for an owner without a type list is over, so a watcher that took the
  // drag for a file drag would have said so (or, failing, after a generous wait).
  void dragOutOfOwnWindow(QMimeData* data) {
    QWidget window;
    window.setWindowFlag(Qt::X11BypassWindowManagerHint);
    window.setGeometry(400, 100, 200, 200);
    window.show();
    ASSERT_TRUE(test::runEventsUntil([&] { return window.windowHandle()->isExposed(); }));
    const QPoint centre = window.geometry().center();
    test::moveTo(centre);
    test::xdotool({"mousedown", "1"});

    const std::int64_t count = source_->changeCount();
    const QPoint away = centre + QPoint(0, 300);
    QProcess release;
    const QDeadlineTimer giveUp(60000);
    QTimer seen;
    QObject::connect(&seen, &QTimer::timeout, &window, [&] {
      if (source_->changeCount() == count && !giveUp.hasExpired()) return;
      seen.stop();
      scheduler_->after(2 * DragWatcher::typeListGraceSeconds, &window, [&] {
        release.start("xdotool", {"mousemove", QString::number(away.x()), QString::number(away.y()),
                                  "mouseup", "1"});
      });
    });
    seen.start(10);
    auto* drag = new QDrag(&window);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    EXPECT_GT(source_->changeCount(), count);
    ASSERT_TRUE(test::runEventsUntil([&] { return release.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(release.exitCode(), 0);
  }

  QStringList dragLines() const { return log_.texts(lcDrag().categoryName()); }

  QTemporaryDir folder_;
  LogCapture log_;
  std::unique_ptr<SystemScheduler> scheduler_;
  std::unique_ptr<X11DragEventSource> source_;
  std::unique_ptr<DragWatcher> watcher_;
  std::vector<bool> changes_;
};

TEST_F(DragWatcherX11Test, AFileDragStartsAndEndsOnce) {
  expectFileDrag();
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
  EXPECT_EQ(dragLines(), (QStringList{"File drag started", "File drag ended"}));
}

TEST_F(DragWatcherX11Test, ATextDragIsNoFileDrag) {
  {
    test::DragSourceProcess text({"text"});
    const std::int64_t count = source_->changeCount();
    text.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return source_->changeCount() > count; }));
    text.release();
    EXPECT_TRUE(text.dropAction() >= 0);
  }
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(dragLines().isEmpty());
}

// A Qt drag of one custom type publishes no type list: held past every ask for
// one, and asked at the time it answers (moved as a mouse moves), it stays no
// file drag.
TEST_F(DragWatcherX11Test, ADragOfOneCustomTypeIsNoFileDrag) {
  {
    test::DragSourceProcess custom({"custom"});
    const std::int64_t count = source_->changeCount();
    custom.pressAndMove();
    custom.moveAsAMouse();
    ASSERT_TRUE(test::runEventsUntil([&] { return source_->changeCount() > count; }));
    const QDeadlineTimer asked(static_cast<qint64>(
        1000 * DragWatcher::typeListGraceSeconds * (DragWatcher::typeListAttempts + 2)));
    test::runEventsUntil([&] { return asked.hasExpired(); });
    custom.release();
    EXPECT_TRUE(custom.dropAction() >= 0);
  }
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(dragLines().isEmpty());
}

// A Qt program dragging one file offers three types and publishes no type list;
// it answers only a conversion stamped with the time of its last position
// message, which is the time of one of the pointer's latest motions: the last
// one, or, once the pointer has gone on over the bare desktop (no drop target, so
// no position message), one of many motions before.
TEST_F(DragWatcherX11Test, AQtDragOfOneFileWithoutATypeListIsAFileDrag) {
  struct Case {
    const char* what;
    int steps;
    QPoint by;
    bool keepsMoving;  // on over its own window, as a hand does
  };
  const Case cases[] = {
      {"moving over its own window", 4, {5, 3}, true},
      {"moved far over the desktop", 60, {0, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changes_.clear();
    test::DragSourceProcess file({"url", QUrl::fromLocalFile(folder_.filePath("one.pdf")).toString()});
    file.pressAndMoveAsAMouse(c.steps, c.by);
    // Right at its start Qt may stamp a position with the time of another event
    // (its drag icon's set-up); its next positions carry their motions' times.
    for (int move = 0; c.keepsMoving && move < 8 && !test::runEventsUntil([&] { return !changes_.empty(); }, 150);
         ++move)
      file.moveAsAMouse(1, {move % 2 == 0 ? 1 : -1, 0});
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == 1; }));
    EXPECT_TRUE(changes_.back());
    EXPECT_EQ(source_->ownerTypes(), std::nullopt);
    file.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == 2; }));
    EXPECT_TRUE(file.dropAction() >= 0);
  }
}

// The owner is asked on the GUI thread: one that lets a few asks time out is not
// asked again until the drag selection changes owner.
TEST_F(DragWatcherX11Test, AnOwnerThatNeverAnswersIsAskedAFewTimesOnly) {
  test::DragSourceProcess silent({"silent"});
  const std::int64_t count = source_->changeCount();
  silent.pressAndMove();
  ASSERT_TRUE(test::runEventsUntil([&] { return source_->changeCount() > count; }));
  QElapsedTimer waited;
  for (int ask = 0; ask < X11DragEventSource::ownerAsksUnanswered; ++ask) {
    waited.restart();
    EXPECT_EQ(source_->ownerTargets(), std::nullopt);
    EXPECT_GE(waited.elapsed(), X11DragEventSource::ownerAnswerTimeoutMs);
  }
  waited.restart();
  EXPECT_EQ(source_->ownerTargets(), std::nullopt);
  EXPECT_EQ(source_->ownerUriList(), std::nullopt);
  EXPECT_LT(waited.elapsed(), X11DragEventSource::ownerAnswerTimeoutMs);
  silent.release();
  EXPECT_EQ(silent.dropAction(), 0);
  EXPECT_TRUE(changes_.empty());
}

TEST_F(DragWatcherX11Test, APressAndReleaseWithoutMovingIsNoDrag) {
  {
    test::DragSourceProcess files(twoFiles());
    files.pressAndRelease();
  }
  // The file drag that follows is the only one reported.
  expectFileDrag();
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
}

// XFixes reports our own drags too: a drag out of the tray never arms the pills,
// whether Qt advertises the drag's types (more than three) or not; a drag from
// another program after them is reported.
TEST_F(DragWatcherX11Test, OurOwnFileDragIsNoFileDrag) {
  const QList<QUrl> urls{QUrl::fromLocalFile(folder_.filePath("one.pdf")),
                         QUrl::fromLocalFile(folder_.filePath("two.png"))};
  auto* filesOnly = new QMimeData;
  filesOnly->setUrls(urls);
  dragOutOfOwnWindow(filesOnly);
  auto* advertised = new QMimeData;
  advertised->setUrls(urls);
  advertised->setText("one.pdf two.png");
  advertised->setHtml("<b>one.pdf two.png</b>");
  advertised->setData("application/x-velquin-copy", "1");
  dragOutOfOwnWindow(advertised);
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(dragLines().isEmpty());

  expectFileDrag();
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace velquin
