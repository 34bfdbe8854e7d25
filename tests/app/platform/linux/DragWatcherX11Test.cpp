// SPDX-License-Identifier: GPL-3.0-or-later
// The drag watcher on the suite's X server: drag-source starts real Qt drags,
// xdotool moves the pointer and presses the button as a user would.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/platform/SystemScheduler.h"
#include "app/platform/linux/DragWatcher.h"
#include "app/platform/linux/X11DragEventSource.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

const QString dragSourceProgram = VELQUIN_BUILD_DIR "/tests/tools/drag-source/drag-source";

void xdotool(const QStringList& arguments) { ASSERT_EQ(QProcess::execute("xdotool", arguments), 0); }

// A running drag-source and the centre of its window.
class DragSource {
 public:
  explicit DragSource(const QStringList& arguments) {
    process_.start(dragSourceProgram, arguments);
    EXPECT_TRUE(test::runEventsUntil([&] { return process_.canReadLine(); }, 60000));
    const QStringList ready = QString::fromUtf8(process_.readLine()).split(' ');
    EXPECT_EQ(ready.value(0), "ready");
    x_ = ready.value(1).toInt();
    y_ = ready.value(2).trimmed().toInt();
  }
  ~DragSource() {
    process_.kill();
    process_.waitForFinished();
  }

  // Presses the left button on the window and moves away with it held.
  void pressAndMove() {
    xdotool({"mousemove", QString::number(x_), QString::number(y_), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
      xdotool({"mousemove", QString::number(x_ + 15 * step), QString::number(y_ + 10 * step)});
    }
  }
  void release() { xdotool({"mouseup", "1"}); }
  void pressAndRelease() {
    xdotool({"mousemove", QString::number(x_), QString::number(y_), "click", "1"});
  }
  // Waits for the source to say its drag ended.
  bool dragEnded() {
    return test::runEventsUntil([&] { return process_.canReadLine(); }, 60000) &&
           process_.readLine().startsWith("drag ");
  }

 private:
  QProcess process_;
  int x_ = 0;
  int y_ = 0;
};

class DragWatcherX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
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
    DragSource files(twoFiles());
    const std::size_t before = changes_.size();
    files.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 1; }));
    EXPECT_TRUE(changes_.back());
    files.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 2; }));
    EXPECT_FALSE(changes_.back());
    EXPECT_TRUE(files.dragEnded());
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
    DragSource text({"text"});
    const std::int64_t count = source_->changeCount();
    text.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return source_->changeCount() > count; }));
    text.release();
    EXPECT_TRUE(text.dragEnded());
  }
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(dragLines().isEmpty());
}

TEST_F(DragWatcherX11Test, APressAndReleaseWithoutMovingIsNoDrag) {
  {
    DragSource files(twoFiles());
    files.pressAndRelease();
  }
  // The file drag that follows is the only one reported.
  expectFileDrag();
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace velquin
