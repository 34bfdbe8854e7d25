// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/linux/DragWatcher.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// The X server as a script: selection changes are pushed by the test, the left
// button is a flag.
class ScriptedDragSource final : public DragEventSource {
 public:
  // Keeps the watcher's callback so that change() can call it, and counts calls so
  // StartingTwiceSelectsOnce can check that the watcher subscribes only once per session.
  void start(Changed changed) override {
    ++starts;
    changed_ = std::move(changed);
  }
  // Drops the callback, so a change pushed after stop still raises the count but reaches no
  // watcher, as the last test checks.
  void stop() override {
    ++stops;
    changed_ = nullptr;
  }
  std::int64_t changeCount() const override { return count_; }
  bool leftButtonHeld() const override { return buttonHeld; }
  // Answers the watcher's renewed question about the owner's types; the cases set laterTypes to
  // script whether a list appears later.
  std::optional<QStringList> ownerTypes() const override { return laterTypes; }
  std::optional<QStringList> ownerTargets() const override {
    // ownerAsks is mutable because these getters are const; it lets a test check that the owner is
    // not asked at the moment of the change.
    ++ownerAsks;
    return targets;
  }
  std::optional<QByteArray> ownerUriList() const override {
    ++ownerAsks;
    return uriList;
  }

  // The count rises before the callback runs, so a callback that reads changeCount already sees
  // the new value.
  void change(DragSelectionChange selection) {
    ++count_;
    if (changed_) changed_(selection);
  }

  // These fields are public so that each test can script the server's state directly between
  // steps.
  bool buttonHeld = false;
  std::optional<QStringList> laterTypes;  // what the owner advertises when asked again
  std::optional<QStringList> targets;     // the owner's answer to a TARGETS conversion
  std::optional<QByteArray> uriList;      // its answer to a text/uri-list conversion
  mutable int ownerAsks = 0;
  int starts = 0;
  int stops = 0;

 private:
  Changed changed_;
  std::int64_t count_ = 0;
};

// Of these fixtures, only ownDrag sets the first field to true; the test names that case our own
// window, and it is never a file drag.
const DragSelectionChange fileList{false, QStringList{"text/uri-list", "text/plain"}};
const DragSelectionChange iconList{false, QStringList{"x-special/gnome-icon-list"}};
const DragSelectionChange textList{false, QStringList{"text/plain", "UTF8_STRING", "STRING", "TEXT"}};
const DragSelectionChange noList{false, std::nullopt};
const DragSelectionChange ownDrag{true, QStringList{"text/uri-list"}};

class DragWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureApplication<QCoreApplication>();
    // Every change the fixture's watcher reports is recorded in order, so tests compare whole
    // sequences such as {true, false}.
    watcher_.onChange = [this](bool active) { changes_.push_back(active); };
  }

  QStringList dragLines() const { return log_.texts(lcDrag().categoryName()); }

  LogCapture log_;
  VirtualScheduler scheduler_;
  ScriptedDragSource source_;
  // Members are built in declaration order, so scheduler_ and source_ already exist when the
  // watcher takes references to them.
  DragWatcher watcher_{scheduler_, source_};
  std::vector<bool> changes_;
};

TEST_F(DragWatcherTest, WhatEachSelectionChangeMeansWhileTheButtonIsHeld) {
  struct Case {
    const char* name;
    DragSelectionChange change;
    bool buttonHeld;
    bool fileDrag;
    std::optional<QStringList> laterTypes = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"file list", fileList, true, true},
      {"icon list", iconList, true, true},
      {"no list, still none when asked again", noList, true, false},
      {"no list, then a file list", noList, true, true, fileList.types},
      {"no list, then a text list", noList, true, false, textList.types},
      {"text list", textList, true, false},
      {"our own window", ownDrag, true, false},
      {"button up", fileList, false, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own watcher but shares the fixture's scheduler and source; the check
    // after stop ensures that no task leaks into the next case.
    DragWatcher watcher(scheduler_, source_);
    std::vector<bool> changes;
    watcher.onChange = [&](bool active) { changes.push_back(active); };
    watcher.start();
    source_.buttonHeld = c.buttonHeld;
    source_.laterTypes = c.laterTypes;
    source_.change(c.change);
    // Without a list, nothing is decided before the owner is asked again.
    if (!c.change.types) EXPECT_FALSE(watcher.isFileDragActive()) << c.name;
    // This goes just past the last renewed ask: typeListAttempts asks spaced typeListGraceSeconds
    // apart, plus 0.01 so that the last one has run.
    scheduler_.advance(DragWatcher::typeListGraceSeconds * DragWatcher::typeListAttempts + 0.01);
    EXPECT_EQ(watcher.isFileDragActive(), c.fileDrag) << c.name;
    EXPECT_EQ(changes, c.fileDrag ? std::vector<bool>{true} : std::vector<bool>{}) << c.name;
    // A detected file drag leaves exactly one task pending, the poll that watches for release; any
    // other outcome leaves none.
    EXPECT_EQ(scheduler_.pendingCount(), c.fileDrag ? 1u : 0u) << c.name;
    watcher.stop();
    EXPECT_EQ(scheduler_.pendingCount(), 0u) << c.name;
  }
}

// A source with three types or fewer publishes no list: the owner's own answers
// decide, asked on every look after the change until one is a file drag.
TEST_F(DragWatcherTest, AnOwnerWithoutAListIsAskedForItsTargetsThenForAUriList) {
  struct Case {
    const char* name;
    std::optional<QStringList> targets;
    std::optional<QByteArray> uriList;
    bool fileDrag;
  };
  const std::vector<Case> cases = {
      {"targets with a file type", QStringList{"TARGETS", "text/uri-list", "text/x-moz-url"}, std::nullopt, true},
      {"targets without one", QStringList{"TARGETS", "application/x-custom"}, "file:///tmp/a.txt\r\n", false},
      {"no targets, a list of files", std::nullopt, "file:///tmp/a.txt\r\nfile:///tmp/caf%E9.txt\r\n", true},
      {"no targets, a web address", std::nullopt, "https://example.org/a.txt\r\n", false},
      {"no targets, an empty list", std::nullopt, "", false},
      {"no answer at all", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    DragWatcher watcher(scheduler_, source_);
    watcher.start();
    source_.buttonHeld = true;
    // With no later list, only the TARGETS and uri-list answers can decide.
    source_.laterTypes = std::nullopt;
    source_.targets = c.targets;
    source_.uriList = c.uriList;
    // The source is shared across cases, so its ask counter is reset before each one.
    source_.ownerAsks = 0;
    source_.change(noList);
    EXPECT_EQ(source_.ownerAsks, 0) << c.name;
    // Just past one grace period the first look has run, and the verdict must already be settled.
    scheduler_.advance(DragWatcher::typeListGraceSeconds + 0.001);
    EXPECT_EQ(watcher.isFileDragActive(), c.fileDrag) << c.name;
    // Going on through every further attempt must leave the verdict as it was.
    scheduler_.advance(DragWatcher::typeListGraceSeconds * DragWatcher::typeListAttempts);
    EXPECT_EQ(watcher.isFileDragActive(), c.fileDrag) << c.name;
    EXPECT_EQ(scheduler_.pendingCount(), c.fileDrag ? 1u : 0u) << c.name;
    watcher.stop();
  }
}

// An owner without a list is asked again until a list appears, at most
// typeListAttempts times: a file list on the last ask is a file drag, one after
// it is not (nothing is asked any more).
TEST_F(DragWatcherTest, AnOwnerWithoutAListIsAskedAgainABoundedNumberOfTimes) {
  // With lateBy 0 the list appears in time for the last ask; with lateBy 1 it appears one grace
  // period after that ask, when no task remains to ask again.
  for (const int lateBy : {0, 1}) {
    DragWatcher watcher(scheduler_, source_);
    watcher.start();
    source_.buttonHeld = true;
    source_.laterTypes = std::nullopt;
    source_.change(noList);
    // This leaves the clock just past ask number typeListAttempts - 1 (or the last ask, for lateBy
    // 1), so one ask is still pending only when lateBy is 0.
    scheduler_.advance(DragWatcher::typeListGraceSeconds * (DragWatcher::typeListAttempts - 1 + lateBy) + 0.01);
    EXPECT_FALSE(watcher.isFileDragActive()) << lateBy;
    EXPECT_EQ(scheduler_.pendingCount(), lateBy == 0 ? 1u : 0u) << lateBy;
    source_.laterTypes = fileList.types;
    scheduler_.advance(DragWatcher::typeListGraceSeconds);
    EXPECT_EQ(watcher.isFileDragActive(), lateBy == 0) << lateBy;
    watcher.stop();
  }
}

TEST_F(DragWatcherTest, AnOwnerWithoutAListIsNoDragOnceTheButtonIsUpOrANewerOwnerCame) {
  watcher_.start();
  source_.buttonHeld = true;
  source_.change(noList);
  // The button is let go before the grace ends, so the pending look must decide that there is no
  // drag.
  source_.buttonHeld = false;
  scheduler_.advance(DragWatcher::typeListGraceSeconds);
  EXPECT_TRUE(changes_.empty());

  source_.buttonHeld = true;
  source_.change(noList);
  // A newer change with a text list replaces the undecided one, and its pending look is cancelled.
  source_.change(textList);
  scheduler_.advance(DragWatcher::typeListGraceSeconds);
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(DragWatcherTest, StartingTwiceSelectsOnce) {
  watcher_.start();
  // A second start while running must not subscribe to the source again; after stop, start
  // subscribes afresh.
  watcher_.start();
  EXPECT_EQ(source_.starts, 1);
  watcher_.stop();
  watcher_.start();
  EXPECT_EQ(source_.starts, 2);
  EXPECT_EQ(source_.stops, 1);
}

TEST_F(DragWatcherTest, TheReleasePollEndsTheDragOnceAndLogsBothEdges) {
  watcher_.start();
  source_.buttonHeld = true;
  source_.change(fileList);
  scheduler_.advance(0.5);
  // Further changes while a file drag is active, even one without a list, report nothing new.
  source_.change(fileList);
  source_.change(noList);
  EXPECT_EQ(changes_, std::vector<bool>{true});

  source_.buttonHeld = false;
  // Letting go of the button is noticed only by the release poll, not at once.
  EXPECT_TRUE(watcher_.isFileDragActive());
  scheduler_.advance(DragWatcher::releasePollSeconds);
  EXPECT_FALSE(watcher_.isFileDragActive());
  // The extra second shows the drag ends only once and the poll is not rescheduled.
  scheduler_.advance(1.0);
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
  EXPECT_EQ(dragLines(), (QStringList{"File drag started", "File drag ended"}));
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(DragWatcherTest, ATextDragKeepsAskingAndAPressWithoutDragReportsNothing) {
  watcher_.start();
  source_.buttonHeld = true;
  source_.change(textList);
  // end with no active file drag reports nothing, whether the button is held or up.
  watcher_.end();
  source_.buttonHeld = false;
  watcher_.end();
  EXPECT_TRUE(changes_.empty());
  // A later file drag in the same session is still seen.
  source_.buttonHeld = true;
  source_.change(fileList);
  EXPECT_EQ(changes_, std::vector<bool>{true});
}

TEST_F(DragWatcherTest, StopDuringADragEndsItOnceAndLeavesNoTask) {
  // Driven as the notch controller drives it, through its port.
  DragWatching& port = watcher_;
  port.start();
  source_.buttonHeld = true;
  source_.change(fileList);
  port.stop();
  port.stop();
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
  EXPECT_EQ(dragLines(), (QStringList{"File drag started", "File drag ended"}));
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
  // Stopped: changes are no longer heard.
  source_.change(fileList);
  EXPECT_EQ(changes_.size(), 2u);
}

}  // namespace
}  // namespace velquin
