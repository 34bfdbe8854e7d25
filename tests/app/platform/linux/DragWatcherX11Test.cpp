// SPDX-License-Identifier: GPL-3.0-or-later
// The drag watcher on the suite's X server: drag-source starts real Qt drags,
// xdotool moves the pointer and presses the button as a user would.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/platform/SystemScheduler.h"
#include "app/platform/linux/DragWatcher.h"
#include "app/platform/linux/X11DragEventSource.h"
#include "support/DragSourceProcess.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

class DragWatcherX11Test : public ::testing::Test {
 protected:
  // Each test builds its own scheduler, X11 source and watcher. The watcher is declared after the
  // objects it is given, so it is destroyed before them.
  void SetUp() override {
    test::ensureGuiApplication();
    ASSERT_TRUE(folder_.isValid());
    scheduler_ = std::make_unique<SystemScheduler>();
    source_ = std::make_unique<X11DragEventSource>();
    // The test needs a running X server; without one the source is unavailable and the test stops
    // here.
    ASSERT_TRUE(source_->isAvailable());
    watcher_ = std::make_unique<DragWatcher>(*scheduler_, *source_);
    // onChange is set before start(), so the first change cannot be missed.
    watcher_->onChange = [this](bool active) { changes_.push_back(active); };
    watcher_->start();
  }

  // The first argument sets drag-source's mode; the two paths lie in the temporary folder and are
  // never created.
  QStringList twoFiles() const { return {"files", folder_.filePath("one.pdf"), folder_.filePath("two.png")}; }

  // A file drag from drag-source, shown from start to end.
  void expectFileDrag() {
    test::DragSourceProcess files(twoFiles());
    // Counting from the current size lets this helper follow other drags in the same test.
    const std::size_t before = changes_.size();
    files.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 1; }));
    EXPECT_TRUE(changes_.back());
    files.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return changes_.size() == before + 2; }));
    EXPECT_FALSE(changes_.back());
    EXPECT_TRUE(files.dropAction() >= 0);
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
    // Waiting until the X source's change count rises shows the drag was seen. An empty change
    // list afterwards therefore means it was ignored, not that events had not arrived yet.
    const std::int64_t count = source_->changeCount();
    text.pressAndMove();
    ASSERT_TRUE(test::runEventsUntil([&] { return source_->changeCount() > count; }));
    text.release();
    EXPECT_TRUE(text.dropAction() >= 0);
  }
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(dragLines().isEmpty());
}

TEST_F(DragWatcherX11Test, APressAndReleaseWithoutMovingIsNoDrag) {
  {
    // The block ends this drag-source process before the real drag below starts.
    test::DragSourceProcess files(twoFiles());
    files.pressAndRelease();
  }
  // The file drag that follows is the only one reported.
  expectFileDrag();
  // Only the real drag's two changes are present, so the click without movement reported nothing.
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace velquin
