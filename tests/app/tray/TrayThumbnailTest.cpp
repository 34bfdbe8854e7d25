// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileIcon.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"

namespace velquin {
namespace {

class TrayThumbnail : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }

  // Each call builds a new Tray over the fixture's shared scheduler, generator, clipboard and
  // revealer. The folder path does not exist, so nothing is written there.
  std::unique_ptr<Tray> makeTray() {
    return std::make_unique<Tray>(
        TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere/Velquin/Redacted"});
  }

  // Asks `tray` for a thumbnail and records each delivery.
  void request(Tray& tray, QObject* context = nullptr) {
    // With no context given, the tray itself is the context. Every delivery is appended to
    // delivered_, so a test can count how many results arrived, not just whether one did.
    tray.thumbnail(path_, context != nullptr ? context : &tray,
                   [this](QImage image) { delivered_.push_back(std::move(image)); });
  }

  const std::filesystem::path path_ = "/nowhere/scan.png";
  // Virtual time: the timeout fires only when a test calls advance.
  VirtualScheduler scheduler_;
  test::ScriptedThumbnailGenerator generator_;
  RecordingClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  std::vector<QImage> delivered_;
};

// The result must not arrive inside the call to thumbnail; it comes through the event loop. The
// 360 x 300 image gets a device pixel ratio of 2, so it lays out at 180 x 150.
TEST_F(TrayThumbnail, AnswerAtOnceShowsAtHalfItsPixelSize) {
  auto tray = makeTray();
  request(*tray);
  EXPECT_TRUE(delivered_.empty()) << "delivered inside the request";
  ASSERT_TRUE(test::runEventsUntil([&] { return !delivered_.empty(); }));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].size(), QSize(360, 300));
  EXPECT_EQ(delivered_[0].devicePixelRatio(), 2.0);
  EXPECT_EQ(delivered_[0].deviceIndependentSize(), QSizeF(180, 150));
}

TEST_F(TrayThumbnail, NoAnswerGivesTheIconAfterOneAndAHalfSecondsAndALateAnswerIsIgnored) {
  generator_.holdRequests(true);
  auto tray = makeTray();
  request(*tray);
  // 1.49 s is still short of the timeout. The next 0.01 s brings virtual time to exactly 1.5 s,
  // which is when the file icon is delivered.
  scheduler_.advance(1.49);
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered_.empty());
  scheduler_.advance(0.01);
  ASSERT_TRUE(test::runEventsUntil([&] { return !delivered_.empty(); }));
  EXPECT_EQ(delivered_[0], fileIcon(path_));
  EXPECT_EQ(delivered_[0].devicePixelRatio(), 2.0);

  // The held request is answered after the icon went out. Processing events and moving 10 s
  // further must still leave exactly one delivery.
  ASSERT_EQ(generator_.held().size(), 1u);
  generator_.held()[0].done(test::ScriptedThumbnailGenerator::bitmap());
  QCoreApplication::processEvents();
  scheduler_.advance(10);
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered_.size(), 1u);
}

TEST_F(TrayThumbnail, AnswerFromAnotherThreadAsTheTimeOutFiresDeliversOneResult) {
  generator_.holdRequests(true);
  auto tray = makeTray();
  // The answer on another thread races the timeout firing at 1.5 s. The round is repeated 1000
  // times to cover many interleavings, and each round must deliver exactly once.
  for (int round = 0; round < 1000; ++round) {
    delivered_.clear();
    request(*tray);
    const test::ScriptedThumbnailGenerator::Request held = generator_.held().back();
    // The thread captures the local held by reference. This is valid because the thread is joined
    // before the iteration ends.
    std::thread answer([&] { held.done(test::ScriptedThumbnailGenerator::bitmap()); });
    scheduler_.advance(1.5);
    answer.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered_.size(), 1u) << "round " << round;
  }
  // After all rounds, no timeout may be left pending in the scheduler.
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

// Here the context outlives the tray. Neither the answer nor the timeout may deliver: the 2 s
// advance passes the 1.5 s timeout.
TEST_F(TrayThumbnail, AnswerAfterTheTrayIsGoneDeliversNothing) {
  generator_.holdRequests(true);
  auto tray = makeTray();
  QObject context;
  request(*tray, &context);
  tray.reset();
  const test::ScriptedThumbnailGenerator::Request held = generator_.held().back();
  std::thread answer([&] { held.done(test::ScriptedThumbnailGenerator::bitmap()); });
  answer.join();
  QCoreApplication::processEvents();
  scheduler_.advance(2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered_.empty());
}

// Here the tray outlives the context, and the answer comes on the calling thread. Again nothing
// may be delivered, before or after the timeout.
TEST_F(TrayThumbnail, AnswerAfterTheContextIsGoneDeliversNothing) {
  generator_.holdRequests(true);
  auto tray = makeTray();
  auto context = std::make_unique<QObject>();
  request(*tray, context.get());
  context.reset();
  generator_.held().back().done(test::ScriptedThumbnailGenerator::bitmap());
  QCoreApplication::processEvents();
  scheduler_.advance(2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered_.empty());
}

}  // namespace
}  // namespace velquin
