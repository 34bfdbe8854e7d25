// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/core/FileIdentity.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "library/tray/AppFolder.h"
#include "tests/app/support/LogCapture.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// The scheduler's starting wall time and the default date of every entry, so an entry made with
// defaults is dated at the virtual "now" until time is advanced.
const Date noon = Date(Seconds(1797076800.0));  // 2026-12-12 12:00:00 UTC
// Durations in seconds, the unit setRetention and scheduler_.advance take.
constexpr double hour = 3600;
constexpr double week = 604800;

// Decides whether a copy is written inside the app folder or in Documents under the data folder;
// deletion on Remove or expiry depends on it.
enum class Place { appFolder, elsewhere };

// A tray on virtual time with real files in a temporary data folder, counting
// every signal and onChange call.
class TrayModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }

  void SetUp() override {
    // The previous value is saved first and restored in TearDown; it is changed before the app
    // folder is looked up and before the tray is made.
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    appFolder_ = appFolderURL();
    elsewhere_ = fs::path(data_.path().toStdString()) / "Documents";
    fs::create_directories(appFolder_);
    fs::create_directories(elsewhere_);
    tray_ = makeTray();
  }

  void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome_); }

  // A tray whose age clean-up is `cleanUp` (none: it cleans nothing).
  std::unique_ptr<Tray> makeTray(std::function<void(double, Date)> cleanUp = {}) {
    // Every Tray signal is counted, and onChange also appends to events_, so its order against
    // add's done callbacks can be asserted; assigning a new tray to tray_ destroys the old one.
    auto tray = std::make_unique<Tray>(
        TrayServices{scheduler_, generator_, clipboard_, revealer_, appFolder_, std::move(cleanUp)});
    QObject::connect(tray.get(), &Tray::listChanged, [this] { ++signals_.list; });
    QObject::connect(tray.get(), &Tray::thumbnailsChanged, [this] { ++signals_.thumbnails; });
    QObject::connect(tray.get(), &Tray::missingChanged, [this] { ++signals_.missing; });
    QObject::connect(tray.get(), &Tray::selectedIDChanged, [this] { ++signals_.selectedID; });
    QObject::connect(tray.get(), &Tray::groupsChanged, [this] { ++signals_.groups; });
    tray->onChange = [this] {
      ++onChangeCalls_;
      events_.push_back("onChange");
    };
    return tray;
  }

  static void writeFile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // A failed ASSERT here only returns from this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("copy");
  }

  // An entry whose copy is a real file named `name`.
  TrayEntry entry(const std::string& name, Place place = Place::elsewhere, bool ownedByApp = false,
                  Date date = noon) {
    // The original is named under elsewhere_ and never written; the copy is `name` + "_r.png" in
    // the chosen place, e.g. entry("scan") gives elsewhere_/scan_r.png dated noon.
    TrayEntry made = test::trayEntry(
        elsewhere_ / (name + ".orig.png"),
        (place == Place::appFolder ? appFolder_ : elsewhere_) / (name + "_r.png"), date);
    made.ownedByApp = ownedByApp;
    writeFile(made.redacted);
    return made;
  }

  void add(const TrayEntry& made) {
    bool done = false;
    // Records "done <id>" in events_ and runs events until the callback fires, so each add
    // completes before the next step.
    tray_->add(made, [&] {
      done = true;
      events_.push_back("done " + made.id.toString());
    });
    ASSERT_TRUE(test::runEventsUntil([&] { return done; }));
  }

  // IDs in list order, which is newest first.
  std::vector<Uuid> listedIDs() const {
    std::vector<Uuid> ids;
    for (const TrayEntry& listed : tray_->list().entries()) {
      ids.push_back(listed.id);
    }
    return ids;
  }

  static std::vector<Uuid> idsOf(const std::vector<TrayEntry>& entries) {
    std::vector<Uuid> ids;
    for (const TrayEntry& listed : entries) {
      ids.push_back(listed.id);
    }
    return ids;
  }

  // Lets the time-outs of the thumbnails already delivered run out (they do
  // nothing), so only the expiry task is left pending.
  void settleThumbnailTimeOuts() { scheduler_.advance(Tray::thumbnailTimeout); }

  // Clears counters and events, so a test counts only what follows the call.
  void resetCounts() {
    signals_ = {};
    onChangeCalls_ = 0;
    events_.clear();
  }

  struct SignalCounts {
    int list = 0;
    int thumbnails = 0;
    int missing = 0;
    int selectedID = 0;
    int groups = 0;
  };

  QTemporaryDir data_;
  QByteArray savedDataHome_;
  fs::path appFolder_;
  fs::path elsewhere_;
  // Virtual time starts at noon, and wallNow() stays there until advanced.
  VirtualScheduler scheduler_{noon};
  test::ScriptedThumbnailGenerator generator_;
  RecordingClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  SignalCounts signals_;
  int onChangeCalls_ = 0;
  std::vector<std::string> events_;
  std::unique_ptr<Tray> tray_;
};

// Default retention is 86400 s (24 × hour); with nothing selected the index is 0 and no task is
// scheduled.
TEST_F(TrayModel, StartsEmptyWithTheDefaultRetention) {
  EXPECT_TRUE(tray_->list().entries().empty());
  EXPECT_EQ(tray_->list().retention(), 86400.0);
  EXPECT_FALSE(tray_->selected().has_value());
  EXPECT_EQ(tray_->selectedIndex(), 0);
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(TrayModel, AddListsSelectsAndKeepsThumbnailsBeforeOnChangeAndDone) {
  const TrayEntry made = entry("scan");
  add(made);
  EXPECT_EQ(listedIDs(), std::vector<Uuid>{made.id});
  EXPECT_EQ(tray_->selectedID(), made.id);
  ASSERT_EQ(tray_->thumbnails().count(made.id), 1u);
  const Tray::Thumbnails& thumbnails = tray_->thumbnails().at(made.id);
  EXPECT_EQ(thumbnails.original.size(), QSize(360, 300));
  EXPECT_EQ(thumbnails.redacted.devicePixelRatio(), 2.0);
  // onChange runs before the add's done callback.
  EXPECT_EQ(events_, (std::vector<std::string>{"onChange", "done " + made.id.toString()}));
  EXPECT_EQ(signals_.list, 1);
  EXPECT_EQ(signals_.thumbnails, 1);
  EXPECT_EQ(signals_.selectedID, 1);
  settleThumbnailTimeOuts();
  EXPECT_EQ(scheduler_.pendingCount(), 1u);
  // With the thumbnail time-outs gone, only the expiry remains, due when the entry is one
  // retention old: 86400 − thumbnailTimeout from now.
  EXPECT_EQ(scheduler_.nextDueIn(), 86400.0 - Tray::thumbnailTimeout);
}

TEST_F(TrayModel, TwoAddsInFlightInsertInTheOrderTheirThumbnailsComplete) {
  // The generator keeps requests until they are completed by hand; the two adds make four
  // requests, the second entry's pair last.
  generator_.holdRequests(true);
  const TrayEntry first = entry("first");
  const TrayEntry second = entry("second");
  std::vector<std::string> selectedAtDone;
  for (const TrayEntry* made : {&first, &second}) {
    tray_->add(*made, [&, made] {
      events_.push_back("done " + made->id.toString());
      selectedAtDone.push_back(tray_->selectedID() == made->id ? "selected" : "not selected");
    });
  }
  const std::vector<test::ScriptedThumbnailGenerator::Request> held = generator_.held();
  ASSERT_EQ(held.size(), 4u);
  // Completing in reverse order finishes the second entry's pair first, so it is inserted first;
  // first is inserted later and ends at the front.
  for (int index : {3, 2, 1, 0}) {
    held[static_cast<std::size_t>(index)].done(test::ScriptedThumbnailGenerator::bitmap());
  }
  ASSERT_TRUE(test::runEventsUntil([&] { return selectedAtDone.size() == 2; }));
  EXPECT_EQ(listedIDs(), (std::vector<Uuid>{first.id, second.id}));
  EXPECT_EQ(events_, (std::vector<std::string>{"onChange", "done " + second.id.toString(),
                                               "onChange", "done " + first.id.toString()}));
  // Each done callback sees its own entry selected, as every insertion selects the new entry.
  EXPECT_EQ(selectedAtDone, (std::vector<std::string>{"selected", "selected"}));
}

TEST_F(TrayModel, TwentyFirstEntryEvictsTheOldestWithItsMarks) {
  const TrayEntry oldest = entry("oldest");
  const TrayEntry next = entry("next");
  add(oldest);
  add(next);
  // oldest gets a group mark (shared with next) and a missing mark, so the test can check that
  // eviction clears both.
  tray_->group({oldest.id, next.id});
  fs::remove(oldest.redacted);
  tray_->refreshMissing();
  ASSERT_EQ(tray_->missing().count(oldest.id), 1u);
  // Fillers 2..19 bring the tray to exactly 20 entries, so the next add is the 21st.
  for (int i = 2; i < 20; ++i) {
    add(entry("filler" + std::to_string(i)));
  }
  resetCounts();
  const TrayEntry newest = entry("newest");
  add(newest);
  EXPECT_EQ(tray_->list().entries().size(), 20u);
  EXPECT_EQ(tray_->list().entries().front().id, newest.id);
  EXPECT_EQ(tray_->list().entries().back().id, next.id);
  EXPECT_EQ(tray_->thumbnails().count(oldest.id), 0u);
  EXPECT_TRUE(tray_->missing().empty());
  EXPECT_EQ(tray_->groups().count(oldest.id), 0u);
  EXPECT_EQ(tray_->groups().count(next.id), 1u);
  EXPECT_EQ(onChangeCalls_, 1);
  EXPECT_EQ(signals_.missing, 1);
  // The one eviction costs a single onChange and one missing and one groups signal; next keeps its
  // group entry though its partner is gone.
  EXPECT_EQ(signals_.groups, 1);
}

TEST_F(TrayModel, RemoveDeletesOnlyCopiesOwnedAndInsideTheAppFolder) {
  enum class Link { none, toElsewhere, toAppFolder };
  struct Case {
    std::string name;
    Place place;
    bool ownedByApp;
    Link link;
    bool copyStays;
  };
  // A copy is deleted only when it is owned and its own path is in the app folder; a link is
  // judged by where it sits, not by its target, and the target is never deleted.
  const Case cases[] = {
      {"owned inside", Place::appFolder, true, Link::none, false},
      {"owned outside", Place::elsewhere, true, Link::none, true},
      {"not owned inside", Place::appFolder, false, Link::none, true},
      {"owned link inside pointing out", Place::appFolder, true, Link::toElsewhere, false},
      {"owned link outside pointing in", Place::elsewhere, true, Link::toAppFolder, true},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    // A fresh tray per case keeps earlier cases' entries out of the list.
    tray_ = makeTray();
    const TrayEntry made = entry("made", item.place, item.ownedByApp);
    const fs::path target =
        (item.link == Link::toAppFolder ? appFolder_ : elsewhere_) / "target_r.png";
    if (item.link != Link::none) {
      writeFile(target);
      fs::remove(made.redacted);
      // The copy is replaced by a link to the target before it is added.
      fs::create_symlink(target, made.redacted);
    }
    add(made);
    tray_->remove(made);
    ASSERT_TRUE(tray_->list().entries().empty());
    std::error_code error;
    // symlink_status looks at the link itself, so a link that is left behind counts as staying
    // even if its target is gone.
    EXPECT_EQ(fs::exists(fs::symlink_status(made.redacted, error)), item.copyStays);
    if (item.link != Link::none) {
      EXPECT_TRUE(fs::exists(target));
    }
    fs::remove(target, error);
  }
}

// A batch of more copies than the tray holds: every copy is younger than the
// retention, so none is deleted when its entry is pushed out; the launch clean-up
// removes them once they are old enough.
TEST_F(TrayModel, EvictionKeepsEveryCopyUntilTheLaunchCleanUpFindsItOld) {
  test::LogCapture log;
  std::vector<TrayEntry> made;
  // 30 owned copies into a 20-entry tray: the last 10 adds each evict one entry and log it on its
  // own line.
  for (int i = 0; i < 30; ++i) {
    made.push_back(entry("copy" + std::to_string(i), Place::appFolder, true));
    add(made.back());
  }
  EXPECT_EQ(tray_->list().entries().size(), 20u);
  for (const TrayEntry& each : made) {
    EXPECT_TRUE(fs::is_regular_file(each.redacted)) << each.redacted;
  }
  int evictionLines = 0;
  for (const auto& line : log.lines()) {
    if (line.message == "Evicted 1 tray entry") {
      EXPECT_EQ(line.category, "tray");
      ++evictionLines;
    }
  }
  EXPECT_EQ(evictionLines, 10);

  const double retention = tray_->list().retention();
  // currentDate() is the real clock; the copies were just written, so none is old enough yet, and
  // one retention later all 30 are.
  EXPECT_EQ(removeExpiredCopies(retention, currentDate()).removed, 0u);
  EXPECT_EQ(removeExpiredCopies(retention, currentDate() + Seconds(retention)).removed, 30u);
}

// A "Redacted" or "Velquin" folder that is a symbolic link leads elsewhere: an
// owned copy named through it is not the program's to delete.
TEST_F(TrayModel, RemoveDeletesNothingThroughALinkedAppFolder) {
  // The app folder's parent; each case makes either the app folder or this parent a directory link
  // into store.
  const fs::path velquin = appFolder_.parent_path();
  const fs::path store = elsewhere_ / "store";
  struct Case {
    std::string name;
    fs::path link;
  };
  const Case cases[] = {{"Redacted is a link", appFolder_}, {"Velquin is a link", velquin}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    fs::remove_all(velquin);
    fs::remove_all(store);
    fs::create_directories(item.link.parent_path());
    fs::create_directories(store / "Redacted");
    // Either way the app folder's path leads to store/Redacted, so the owned copy really lives in
    // store.
    fs::create_directory_symlink(item.link == velquin ? store : store / "Redacted", item.link);
    tray_ = makeTray();
    const TrayEntry made = entry("made", Place::appFolder, true);
    add(made);
    tray_->remove(made);
    EXPECT_TRUE(fs::is_regular_file(store / "Redacted" / made.redacted.filename()));
  }
}

// The copy the user moved away (as after Show in Folder), and a newer copy of the
// same original written under its name: that file is not the older entry's copy.
// The older entry reads missing and copies nothing, and its Remove or expiry
// deletes nothing; the newer entry keeps its copy, does not read missing, and its
// own Remove still deletes it.
TEST_F(TrayModel, ANewerCopyAtAnOlderEntrysPathSurvivesTheOlderEntry) {
  enum class Leaving { remove, expiry };
  for (const Leaving leaving : {Leaving::remove, Leaving::expiry}) {
    SCOPED_TRACE(leaving == Leaving::remove ? "Remove" : "expiry");
    tray_ = makeTray();
    tray_->setRetention(hour);
    // With a one-hour retention and the older entry dated half an hour back, advancing half an
    // hour expires only the older entry.
    const TrayEntry older = entry("reuse", Place::appFolder, true, scheduler_.wallNow() - Seconds(hour / 2));
    add(older);
    const fs::path moved = elsewhere_ / "reuse_r.png";
    // The older copy is moved away, then the newer entry writes a file at the very same path.
    fs::rename(older.redacted, moved);
    const TrayEntry newer = entry("reuse", Place::appFolder, true, scheduler_.wallNow());
    ASSERT_EQ(newer.redacted, older.redacted);
    add(newer);

    EXPECT_EQ(tray_->copyToPasteboard({older}), 0);
    EXPECT_TRUE(clipboard_.writes().empty());
    // The older entry is already marked missing before any refresh, and stays so after one.
    EXPECT_EQ(tray_->missing(), std::set<Uuid>{older.id});
    tray_->refreshMissing();
    EXPECT_EQ(tray_->missing(), std::set<Uuid>{older.id});
    EXPECT_FALSE(tray_->holdsCopy(older));
    EXPECT_TRUE(tray_->holdsCopy(newer));

    // Whichever way the older entry leaves, neither the newer copy nor the moved file is deleted.
    if (leaving == Leaving::remove) {
      tray_->remove(older);
    } else {
      scheduler_.advance(hour / 2);
    }
    ASSERT_EQ(listedIDs(), std::vector<Uuid>{newer.id});
    EXPECT_TRUE(fs::is_regular_file(newer.redacted));
    EXPECT_TRUE(fs::is_regular_file(moved));
    tray_->refreshMissing();
    EXPECT_TRUE(tray_->missing().empty());

    // The newer entry's own Remove still deletes the file it wrote.
    tray_->remove(newer);
    EXPECT_FALSE(fs::exists(newer.redacted));
    fs::remove(moved);
  }
}

// An editor saves over the copy by writing a new file and renaming it onto the
// copy's name: that file is no other entry's copy, so it is copied and not
// missing; Remove and expiry still delete only the file the entry wrote, so the
// editor's file stays.
TEST_F(TrayModel, AFileSavedOverTheCopyByRenameIsOfferedButNeverDeleted) {
  enum class Leaving { remove, expiry };
  for (const Leaving leaving : {Leaving::remove, Leaving::expiry}) {
    SCOPED_TRACE(leaving == Leaving::remove ? "Remove" : "expiry");
    tray_ = makeTray();
    tray_->setRetention(hour);
    const TrayEntry made = entry("edited", Place::appFolder, true, scheduler_.wallNow() - Seconds(hour / 2));
    add(made);
    // The editor's file is written in the same folder and renamed onto the copy's name, replacing
    // it.
    const fs::path saved = made.redacted.parent_path() / ".edited_r.png.tmp";
    std::ofstream(saved) << "the editor's version";
    fs::rename(saved, made.redacted);

    // The file at the path is not the one the entry wrote, yet it is offered, counts as present
    // and is copied.
    EXPECT_FALSE(tray_->holdsCopy(made));
    EXPECT_TRUE(tray_->offersCopy(made));
    tray_->refreshMissing();
    EXPECT_TRUE(tray_->missing().empty());
    EXPECT_EQ(tray_->copyToPasteboard({made}), 1);

    if (leaving == Leaving::remove) {
      tray_->remove(made);
    } else {
      scheduler_.advance(hour / 2);
    }
    EXPECT_TRUE(listedIDs().empty());
    EXPECT_TRUE(fs::is_regular_file(made.redacted)) << "the editor's file was deleted";
    fs::remove(made.redacted);
  }
}

// Copies pushed out of the tray by a batch larger than it are the program's to
// delete once their retention ends: the expiry wakes then, while the program runs,
// and the age clean-up removes them; the copies still listed stay until theirs.
TEST_F(TrayModel, EvictedCopiesGoWhenTheirRetentionEndsWhileRunning) {
  // This tray's age clean-up runs removeExpiredCopies, so evicted copies can be deleted while the
  // program runs.
  tray_ = makeTray([](double olderThan, Date now) { removeExpiredCopies(olderThan, now); });
  tray_->setRetention(hour);
  const auto bornAt = [](const fs::path& file) {
    // A file's birth time, from its identity's seconds and nanoseconds.
    const std::optional<FileIdentity> identity = FileIdentity::of(file);
    return Date(Seconds(static_cast<double>(identity->bornSeconds) + identity->bornNanoseconds * 1e-9));
  };
  std::vector<TrayEntry> made;
  for (int i = 0; i < 2; ++i) made.push_back(entry("evicted" + std::to_string(i), Place::appFolder, true));
  const Date evictedBorn = std::max(bornAt(made[0].redacted), bornAt(made[1].redacted));
  // The pause makes the 20 listed copies born strictly after the two evicted ones, which the next
  // check asserts.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 20; ++i) made.push_back(entry("listed" + std::to_string(i), Place::appFolder, true));
  ASSERT_GT(bornAt(made[2].redacted), evictedBorn) << "the listed copies are younger";
  // Wall time is set to the evicted copies' birth; they are dated then and the listed ones 600 s
  // later, so the expiries fall at born + 3600 and born + 4200.
  scheduler_.setWallNow(evictedBorn);
  for (std::size_t i = 0; i < made.size(); ++i) {
    made[i].date = i < 2 ? evictedBorn : evictedBorn + Seconds(600);
    add(made[i]);
  }
  ASSERT_EQ(tray_->list().entries().size(), 20u);
  // Both evicted entries are still found through entry() although the list holds only 20.
  ASSERT_TRUE(tray_->entry(made[0].id).has_value());
  ASSERT_TRUE(tray_->entry(made[1].id).has_value());

  // One hundredth of a second early nothing is deleted; at exactly one hour the two evicted copies
  // go, while the listed copies and entries stay.
  scheduler_.advance(hour - 0.01);
  EXPECT_TRUE(fs::is_regular_file(made[0].redacted));
  scheduler_.advance(0.01);
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(fs::exists(made[i].redacted), i >= 2) << made[i].redacted;
  }
  EXPECT_EQ(tray_->list().entries().size(), 20u);
  EXPECT_FALSE(tray_->entry(made[0].id).has_value());

  // 600 s later the listed entries expire too, with their copies, and after the thumbnail
  // time-outs no task is left.
  scheduler_.advance(600);
  EXPECT_TRUE(tray_->list().entries().empty());
  for (const TrayEntry& each : made) EXPECT_FALSE(fs::exists(each.redacted)) << each.redacted;
  settleThumbnailTimeOuts();
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(TrayModel, RetentionChanges) {
  // Same value, nothing expired: the list is told, onChange is not.
  add(entry("fresh"));
  resetCounts();
  // Setting the same retention still signals the list once, but with nothing expired onChange does
  // not run.
  tray_->setRetention(86400);
  EXPECT_EQ(onChangeCalls_, 0);
  EXPECT_EQ(signals_.list, 1);
  EXPECT_EQ(tray_->list().entries().size(), 1u);

  // One week to one hour with entries two hours old: they go at once, their owned
  // copies with them, and onChange runs once.
  tray_->setRetention(week);
  const TrayEntry owned = entry("owned", Place::appFolder, true, noon - Seconds(2 * hour));
  const TrayEntry kept = entry("kept", Place::elsewhere, true, noon - Seconds(2 * hour));
  add(owned);
  add(kept);
  resetCounts();
  // Both two-hour-old entries expire at once; the owned copy in the app folder is deleted, and
  // kept (owned but elsewhere) keeps its file.
  tray_->setRetention(hour);
  EXPECT_EQ(tray_->list().entries().size(), 1u);
  EXPECT_EQ(onChangeCalls_, 1);
  EXPECT_FALSE(fs::exists(owned.redacted));
  EXPECT_TRUE(fs::exists(kept.redacted));
  settleThumbnailTimeOuts();
  EXPECT_EQ(scheduler_.pendingCount(), 1u);
  // Only the noon entry is left, expiring at noon + hour; the pending time is shortened by the
  // thumbnailTimeout already advanced.
  EXPECT_EQ(scheduler_.nextDueIn(), hour - Tray::thumbnailTimeout);
}

TEST_F(TrayModel, ExpiryWakesAtTheEntrysEndLogsTheCountAndLeavesNoTask) {
  test::LogCapture log;
  tray_->setRetention(hour);
  const TrayEntry made = entry("noon", Place::appFolder, true);
  add(made);
  resetCounts();
  // Expiry fires at exactly one hour, not earlier, deletes the owned copy, calls onChange once,
  // logs one line and leaves no task.
  scheduler_.advance(hour - 0.01);
  EXPECT_EQ(tray_->list().entries().size(), 1u);
  scheduler_.advance(0.01);
  EXPECT_TRUE(tray_->list().entries().empty());
  EXPECT_EQ(scheduler_.wallNow(), noon + Seconds(hour));
  EXPECT_FALSE(fs::exists(made.redacted));
  EXPECT_EQ(onChangeCalls_, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].category, "tray");
  EXPECT_EQ(log.lines()[0].message, "Expired 1 tray entry");
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(TrayModel, ExpiryWithTheWallClockBehindExpiresNothingAndWaitsAtLeastASecond) {
  test::LogCapture log;
  tray_->setRetention(hour);
  add(entry("noon"));
  resetCounts();
  // The timer reaches the due time, but the wall clock now reads one second short of the entry's
  // end, so nothing expires, the count 0 is still logged, and the retry is due in 1.0 s.
  scheduler_.advance(hour - 0.5);
  scheduler_.setWallNow(noon + Seconds(hour - 1));
  scheduler_.advance(0.5);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].message, "Expired 0 tray entries");
  EXPECT_EQ(tray_->list().entries().size(), 1u);
  EXPECT_EQ(onChangeCalls_, 0);
  EXPECT_EQ(scheduler_.pendingCount(), 1u);
  EXPECT_EQ(scheduler_.nextDueIn(), 1.0);
  scheduler_.advance(1);
  EXPECT_TRUE(tray_->list().entries().empty());
  EXPECT_EQ(log.lines().back().message, "Expired 1 tray entry");
}

TEST_F(TrayModel, RemoveDropsTheEntryAndASelectionOfIt) {
  const TrayEntry older = entry("older");
  const TrayEntry newer = entry("newer");
  add(older);
  add(newer);
  tray_->select(older.id);
  resetCounts();
  // Removing an entry the tray does not hold changes nothing and signals nothing.
  tray_->remove(entry("stranger"));
  EXPECT_EQ(onChangeCalls_, 0);
  EXPECT_EQ(signals_.list, 0);

  tray_->remove(older);
  EXPECT_EQ(onChangeCalls_, 1);
  // Removing the selected entry clears the selection, and selected() then falls back to the
  // remaining entry.
  EXPECT_EQ(tray_->selectedID(), std::nullopt);
  ASSERT_TRUE(tray_->selected().has_value());
  EXPECT_EQ(tray_->selected()->id, newer.id);
  EXPECT_EQ(tray_->thumbnails().count(older.id), 0u);
  // The copy is not owned, so Remove leaves the file.
  EXPECT_TRUE(fs::exists(older.redacted));

  tray_->remove(older);
  EXPECT_EQ(onChangeCalls_, 1);
  tray_->remove(newer);
  settleThumbnailTimeOuts();
  // With the list empty and the thumbnail time-outs run, no expiry task is left.
  EXPECT_EQ(scheduler_.pendingCount(), 0u);
}

TEST_F(TrayModel, GroupsAndMembers) {
  const TrayEntry alone = entry("alone");
  add(alone);
  resetCounts();
  // A group of one is not stored and emits nothing; members() of an ungrouped entry is the entry
  // alone.
  tray_->group({alone.id});
  EXPECT_TRUE(tray_->groups().empty());
  EXPECT_EQ(signals_.groups, 0);
  EXPECT_EQ(idsOf(tray_->members(alone)), std::vector<Uuid>{alone.id});

  // A batch of 23 into the tray: its first three (and the lone entry) are evicted
  // as the last ones arrive, and every member lists the 20 still there.
  std::vector<TrayEntry> batch;
  // alone plus batch0..18 fill the 20 places; batch19..22 then evict alone, batch0, batch1 and
  // batch2 in turn.
  for (int i = 0; i < 23; ++i) {
    batch.push_back(entry("batch" + std::to_string(i)));
    add(batch.back());
  }
  std::vector<Uuid> ids = idsOf(batch);
  tray_->group(ids);
  EXPECT_EQ(signals_.groups, 1);
  // Members are the 20 listed entries, newest first: batch22 down to batch3.
  const std::vector<Uuid> expected(ids.rbegin(), ids.rbegin() + 20);
  for (const TrayEntry& member : {batch[3], batch[12], batch[22]}) {
    EXPECT_EQ(idsOf(tray_->members(member)), expected);
  }
  // The 23 onChange calls are one per add; grouping adds none.
  EXPECT_EQ(onChangeCalls_, 23);
}

TEST_F(TrayModel, MoveSelectionStaysAtTheEnds) {
  // Moving with an empty tray selects nothing.
  tray_->moveSelection(1);
  EXPECT_EQ(tray_->selectedID(), std::nullopt);
  const TrayEntry last = entry("last");
  const TrayEntry middle = entry("middle");
  const TrayEntry first = entry("first");
  add(last);
  add(middle);
  add(first);
  resetCounts();
  // first was added last, so it is at index 0 and selected; moving up from there stays put and
  // emits nothing.
  tray_->moveSelection(-1);
  EXPECT_EQ(tray_->selectedID(), first.id);
  EXPECT_EQ(signals_.selectedID, 0);
  tray_->moveSelection(1);
  EXPECT_EQ(tray_->selectedID(), middle.id);
  EXPECT_EQ(tray_->selectedIndex(), 1);
  tray_->moveSelection(1);
  tray_->moveSelection(1);
  EXPECT_EQ(tray_->selectedID(), last.id);
  EXPECT_EQ(tray_->selectedIndex(), 2);
  // Two signals: one moving to middle and one moving to last; the move past the end emits nothing.
  EXPECT_EQ(signals_.selectedID, 2);
  EXPECT_EQ(onChangeCalls_, 0);
}

TEST_F(TrayModel, UnchangedSelectionAndMissingSetEmitNothing) {
  const TrayEntry made = entry("made");
  add(made);
  resetCounts();
  // Re-selecting the same entry and refreshing an unchanged missing set emit nothing; a second
  // refresh after the file is gone emits nothing more.
  tray_->select(made.id);
  tray_->setSelectedID(made.id);
  tray_->refreshMissing();
  EXPECT_EQ(signals_.selectedID, 0);
  EXPECT_EQ(signals_.missing, 0);
  fs::remove(made.redacted);
  tray_->refreshMissing();
  tray_->refreshMissing();
  EXPECT_EQ(tray_->missing(), std::set<Uuid>{made.id});
  EXPECT_EQ(signals_.missing, 1);
  tray_->select(std::nullopt);
  EXPECT_EQ(signals_.selectedID, 1);
  EXPECT_EQ(onChangeCalls_, 0);
}

TEST_F(TrayModel, CopyWritesTheCopiesThatAreNotMissingAndSaysHowMany) {
  const TrayEntry gone = entry("gone");
  const TrayEntry here = entry("here");
  add(gone);
  add(here);
  fs::remove(gone.redacted);
  tray_->refreshMissing();
  EXPECT_EQ(tray_->copyToPasteboard({gone}), 0);
  EXPECT_TRUE(clipboard_.writes().empty());
  // An empty request and an all-missing request both write nothing and return 0.
  EXPECT_EQ(tray_->copyToPasteboard({}), 0);
  EXPECT_TRUE(clipboard_.writes().empty());

  // Only the present copy is written and counted; the two onChange calls come from the two adds,
  // not from copying.
  EXPECT_EQ(tray_->copyToPasteboard({here, gone}), 1);
  ASSERT_EQ(clipboard_.writes().size(), 1u);
  EXPECT_EQ(clipboard_.writes()[0].bytes.at("x-special/gnome-copied-files"),
            "copy\n" + QUrl::fromLocalFile(QString::fromStdString(here.redacted.string()))
                           .toEncoded(QUrl::FullyEncoded));
  EXPECT_EQ(onChangeCalls_, 2);
}

TEST_F(TrayModel, RevealLatestShowsTheNewestCopyNotTheSelectedOne) {
  // With an empty tray nothing is revealed.
  tray_->revealLatest();
  EXPECT_TRUE(revealer_.calls().empty());
  const TrayEntry older = entry("older");
  TrayEntry newer = entry("newer");
  add(older);
  add(newer);
  tray_->select(older.id);
  // The newest copy's file is removed and an older entry is selected, yet the newest entry's path
  // alone is passed to the revealer.
  fs::remove(newer.redacted);
  tray_->revealLatest();
  ASSERT_EQ(revealer_.calls().size(), 1u);
  EXPECT_EQ(revealer_.calls()[0], std::vector<fs::path>{newer.redacted});
}

}  // namespace
}  // namespace velquin
