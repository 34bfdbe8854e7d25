// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/PrivateFolders.h"
#include "app/review/ReviewModel.h"
#include "support/ZoneWorld.h"
#include "tests/app/support/ReviewFixtures.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;
namespace fs = std::filesystem;

// Each fixture builds one pill zone and logs "title | note" for every working or failed phase it
// enters, giving the tests a readable record of progress cards.
class ZoneBatch : public test::ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    makeZone(pill());
    QObject::connect(&zone().model(), &NotchModel::phaseChanged, [this] {
      const NotchPhase& phase = zone().model().phase();
      if (phase.kind() == Kind::working || phase.kind() == Kind::failed)
        notes << phase.title() + QStringLiteral(" | ") + phase.note();
    });
  }
  // This is the only zone, the one made in SetUp.
  NotchPanelController& zone() { return *zones.front(); }
  fs::path file(const std::string& name) { return dataFolder() / name; }
  QUrl url(const std::string& name) {
    return QUrl::fromLocalFile(QString::fromStdString(file(name).string()));
  }
  void readable(const std::string& name, int findings) { readablePath(file(name), findings); }
  // Analyses are scripted by path, so the path must match the one a dropped URL resolves to. Each
  // finding is the same email address.
  void readablePath(const fs::path& path, int findings) {
    std::vector<Finding> found;
    for (int i = 0; i < findings; ++i)
      found.push_back(testing::finding(DetectionCategory::email, QStringLiteral("a@b.it")));
    pipeline.analyses[path].document =
        testing::document(QString::fromStdString(path.string()), SupportedFileKind::text,
                          {testing::PageSpec{QStringLiteral("a@b.it"), found}});
  }
  // Reading this file is scripted to fail with the unreadable error.
  void unreadable(const std::string& name) {
    pipeline.analyses[file(name)].error = std::make_exception_ptr(AnalysisError::unreadable());
  }
  // Each call adds a fresh tray entry and returns an outcome pointing at it. The counter keeps the
  // entry names distinct.
  RedactionOutcome copied() {
    TrayEntry entry = addTrayEntry("copy" + std::to_string(copies++));
    return {entry.id, QStringLiteral("1 item redacted")};
  }
  // This outcome has no entry ID, the shape of a failed copy, and carries the failure note.
  static RedactionOutcome failed() {
    return {std::nullopt, QStringLiteral("Couldn't save the redacted copy: Couldn't read the file")};
  }

  QStringList notes;
  int copies = 0;
};

// notes.xyz is left out before reading, so the batch counts 3 files. b.txt then fails and is left
// out with its reason, which leaves 2 + 3 = 5 findings in 2 files.
TEST_F(ZoneBatch, ThreeFilesTheSecondUnreadable) {
  readable("a.txt", 2);
  unreadable("b.txt");
  readable("c.txt", 3);
  zone().drop({url("a.txt"), url("notes.xyz"), url("b.txt"), url("c.txt")});
  run(2);
  EXPECT_EQ(notes, (QStringList{QStringLiteral("3 files | Reading…"),
                                QStringLiteral("3 files | Reading 1 of 3…"),
                                QStringLiteral("3 files | Reading 2 of 3…"),
                                QStringLiteral("3 files | Reading 3 of 3…")}));
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Analysis: 5 findings in 2 file(s)")));
  ASSERT_EQ(zone().model().phase().kind(), Kind::review);
  EXPECT_EQ(zone().model().review()->leftOut(),
            (std::vector<QString>{QStringLiteral("notes.xyz (not supported yet)"),
                                  QStringLiteral("b.txt (Couldn't read the file)")}));
  EXPECT_EQ(zone().model().review()->headerTitle(), QStringLiteral("2 files · 5 items found"));
}

TEST_F(ZoneBatch, UnreadableFilesGiveTheFailureCardAndCollapseAfter3_2s) {
  unreadable("only.txt");
  zone().drop({url("only.txt")});
  run(0.5);
  EXPECT_EQ(zone().model().phase(),
            NotchPhase::failed(QStringLiteral("only.txt"), QStringLiteral("Couldn't read the file")));
  // After 0.5 + 3.19 the failure card is still shown, and 0.02 later it is gone. With the 3.2 s
  // hold, that puts the card's start at about 0.5 s after the drop.
  run(3.19);
  EXPECT_EQ(zone().model().phase().kind(), Kind::failed);
  run(0.02);
  EXPECT_EQ(zone().model().phase().kind(), Kind::idle);

  // When all three files fail, the title counts the files and the note says none could be read.
  for (const char* name : {"x.txt", "y.txt", "z.txt"}) unreadable(name);
  run(1);
  zone().drop({url("x.txt"), url("y.txt"), url("z.txt")});
  run(2);
  EXPECT_EQ(zone().model().phase(),
            NotchPhase::failed(QStringLiteral("3 files"),
                               QStringLiteral("None of the 3 files could be read.")));
}

// A batch of one file, dropped or piled, is titled with the file's name in its
// safe one-line form.
TEST_F(ZoneBatch, AOneFileBatchShowsItsNameInTheSafeOneLineForm) {
  // The expected names show direction-control and invisible marks removed, and a newline replaced
  // by the visible line-feed symbol.
  const struct {
    std::string name;
    QString shown;
  } cases[] = {
      {"scan\u202Egnp.docx", QStringLiteral("scangnp.docx")},
      {"\u2067Screenshot\u2069 \u200Fnote\u061C.png", QStringLiteral("Screenshot note.png")},
      {"two\nlines.png", QStringLiteral("two\u240Alines.png")},
  };
  for (const auto& c : cases) {
    unreadable(c.name);
    notes.clear();
    // decodeName turns the file system's bytes into the QString the URL needs, so the control
    // characters reach the zone unchanged.
    zone().drop({QUrl::fromLocalFile(QFile::decodeName(file(c.name).c_str()))});
    run(4);
    ASSERT_FALSE(notes.isEmpty()) << c.name;
    EXPECT_EQ(notes.front(), c.shown + QStringLiteral(" | Reading…")) << c.name;

    notes.clear();
    // Settling, pressing and choosing the pile starts a pile batch of this one item. The failed
    // read puts it back on the pile, so takeAll clears it before the next case.
    pile.add(Pile::Item{Uuid::random(), file(c.name), true, false});
    zone().settle();
    zone().mouseDown();
    zone().pileChosen(true);
    run(4);
    ASSERT_FALSE(notes.isEmpty()) << c.name;
    EXPECT_EQ(notes.front(), c.shown + QStringLiteral(" | Reading…")) << c.name;
    EXPECT_EQ(notes.back(), c.shown + QStringLiteral(" | Couldn't read the file")) << c.name;
    // The failed pile batch went back on the pile.
    pile.takeAll();
  }
}

TEST_F(ZoneBatch, ProgressAfterTheReviewOpenedChangesNothingAndCollapseWhileReadingShowsNothing) {
  readable("a.txt", 1);
  ProgressFn late;
  // The hook keeps the progress callback, reports once and then finishes at once. Calling the kept
  // callback after the review opens must leave the phase alone.
  zone().analyze = [&](const fs::path& path, ProgressFn progress,
                       std::function<void(AnalysisResult)> done) {
    late = progress;
    progress(QStringLiteral("Page 1 of 2"));
    done(AnalysisResult{pipeline.analyses[path].document, nullptr});
  };
  zone().drop({url("a.txt")});
  run(0.1);
  EXPECT_TRUE(notes.contains(QStringLiteral("a.txt | Page 1 of 2")));
  ASSERT_EQ(zone().model().phase().kind(), Kind::review);
  late(QStringLiteral("Page 2 of 2"));
  EXPECT_EQ(zone().model().phase().kind(), Kind::review);

  // After this reset, a second drop is collapsed 0.2 into its reading. It must end idle, with no
  // review model left behind.
  zone().collapse();
  run(1);
  script(zone());
  readable("b.txt", 1);
  zone().drop({url("b.txt")});
  run(0.2);
  zone().collapse();
  run(2);
  EXPECT_EQ(zone().model().phase().kind(), Kind::idle);
  EXPECT_EQ(zone().model().review(), nullptr);
}

// All 2 findings of a.txt and 1 of the 3 in b.txt are chosen, so 3 of 5 are redacted. The second
// outcome fails, so the run ends on a partial card titled "1 of 2 not redacted".
TEST_F(ZoneBatch, TwoDocumentsOneFailingShowThePartialCardThenTheTray) {
  readable("a.txt", 2);
  readable("b.txt", 3);
  zone().drop({url("a.txt"), url("b.txt")});
  run(1.1);
  ASSERT_EQ(zone().model().phase().kind(), Kind::review);
  const RedactionOutcome good = copied();
  pipeline.outcomes = {good, failed()};
  logs.clear();
  notes.clear();
  auto review = zone().model().review();
  std::vector<std::vector<Finding>> selections = {review->documents()[0].allFindings(),
                                                  {review->documents()[1].allFindings()[0]}};
  review->onRedact(selections);
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Redact: 3 of 5 findings in 2 file(s)")));
  run(1.0);
  EXPECT_EQ(notes, (QStringList{QStringLiteral("2 files | Redacting…"),
                                QStringLiteral("2 files | Redacting 1 of 2…"),
                                QStringLiteral("2 files | Redacting 2 of 2…"),
                                QStringLiteral("1 of 2 not redacted | ") + failed().note}));
  // The partial card holds through 2.59 more, then gives way to the tray within another 0.15. The
  // one notification names only the copy that exists.
  run(2.59);
  EXPECT_EQ(zone().model().phase().kind(), Kind::failed);
  run(0.02 + 0.13);
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].size(), 1u);
  EXPECT_TRUE(journal.contains(QStringLiteral("redacted 1 2 files, failed: ") + failed().note)) << journal.join('\n').toStdString();
}

// With no copy written the batch still reports, so its banner can say so.
TEST_F(ZoneBatch, ABatchWhoseCopiesAllFailedReportsItsFailures) {
  readable("a.txt", 1);
  zone().drop({url("a.txt")});
  run(0.6);
  pipeline.outcomes = {failed()};
  zone().model().review()->redact();
  run(1);
  EXPECT_EQ(zone().model().phase().kind(), Kind::failed);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_TRUE(notified[0].empty());
  const QStringList reports = journal.filter(QRegularExpression("^redacted 0 .*, failed: "));
  ASSERT_EQ(reports.size(), 1) << journal.join('\n').toStdString();
  EXPECT_TRUE(reports[0].endsWith(", failed: " + failed().note)) << reports[0].toStdString();
}

// A drop names each file once, however its URLs spell it: the batch reads it and
// redacts it once, under the first spelling; the left-out line names an
// unsupported file once.
TEST_F(ZoneBatch, ADropListsEachFileOnceByItsResolvedPath) {
  const fs::path folder = dataFolder();
  fs::create_directories(folder / "sub");
  // The files only need to exist: the analyses are scripted, and existence is what lets paths
  // resolve.
  for (const char* name : {"dup.txt", "Dup.txt", "other.txt", "notes.xyz"}) {
    FILE* made = std::fopen((folder / name).c_str(), "w");
    std::fclose(made);
  }
  // create_symlink fails if the name already exists, so any link left by an earlier run is removed
  // first.
  fs::remove(folder / "link.txt");
  fs::create_symlink(folder / "dup.txt", folder / "link.txt");
  const QString root = QString::fromStdString(folder.string());
  // The URLs are built from encoded text, so the "./", "//" and "../" spellings reach drop as
  // written.
  const auto spelled = [&](const QString& rest) { return QUrl::fromEncoded(("file://" + root + rest).toUtf8()); };
  const struct {
    const char* label;
    QList<QUrl> dropped;
    std::vector<fs::path> read;
    std::vector<QString> leftOut;
  } cases[] = {
      {"one name, three spellings",
       {spelled("/dup.txt"), spelled("/./dup.txt"), spelled("//dup.txt")},
       {folder / "dup.txt"},
       {}},
      {"the first spelling is the one kept, normalised",
       {spelled("/sub/../dup.txt"), spelled("/dup.txt")},
       {folder / "dup.txt"},
       {}},
      {"a link and the file it points to", {spelled("/link.txt"), spelled("/dup.txt")}, {folder / "link.txt"}, {}},
      {"names differing in case are two files",
       {spelled("/dup.txt"), spelled("/Dup.txt")},
       {folder / "dup.txt", folder / "Dup.txt"},
       {}},
      {"an unsupported file dropped twice is left out once",
       {spelled("/notes.xyz"), spelled("/other.txt"), spelled("/./notes.xyz")},
       {folder / "other.txt"},
       {QStringLiteral("notes.xyz (not supported yet)")}},
  };
  // pipeline.analyzed must equal the expected list exactly, which proves each file is read once,
  // in order. For the link case the kept path is the link's own, its first spelling. Collapsing
  // and running 1 resets the zone for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    pipeline.analyzed.clear();
    for (const fs::path& path : c.read) readablePath(path, 1);
    EXPECT_TRUE(zone().drop(c.dropped));
    // Reading is given 0.5 per file plus 0.1 of slack.
    run(0.5 * static_cast<double>(c.read.size()) + 0.1);
    EXPECT_EQ(pipeline.analyzed, c.read);
    ASSERT_EQ(zone().model().phase().kind(), Kind::review);
    EXPECT_EQ(zone().model().review()->documents().size(), c.read.size());
    EXPECT_EQ(zone().model().review()->leftOut(), c.leftOut);
    zone().collapse();
    run(1);
  }
}

// The second onRedact and the cancel come after the first redact began. Only one redaction reaches
// the pipeline, and the zone still ends in the tray.
TEST_F(ZoneBatch, ASecondRedactFromAFadingReviewStartsNothing) {
  readable("a.txt", 1);
  zone().drop({url("a.txt")});
  run(0.6);
  auto review = zone().model().review();
  pipeline.outcomes = {copied(), copied()};
  const std::vector<std::vector<Finding>> all = {review->documents()[0].allFindings()};
  review->onRedact(all);
  review->onRedact(all);
  review->onCancel();
  run(1);
  EXPECT_EQ(pipeline.redacted.size(), 1u);
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
}

// The 1-unit pipeline delay keeps the copy out of the tray. The panel stays on the review frame at
// 0.37 and takes the expanded frame by 0.39.
TEST_F(ZoneBatch, RedactExpandsThePanel0_38sLaterUnlessTheCopiesAreAlreadyInTheTray) {
  readable("a.txt", 1);
  zone().drop({url("a.txt")});
  run(0.6);
  pipeline.outcomes = {copied()};
  pipeline.delay = 1;
  zone().model().review()->redact();
  run(0.37);
  EXPECT_TRUE(panels.front()->frames.back() == zone().geometry().reviewFrame());
  run(0.02);
  EXPECT_TRUE(panels.front()->frames.back() == zone().geometry().expandedFrame());

  zone().collapse();
  run(1);
  // With reduced motion and no delay, the copy is in the tray before the expansion would happen,
  // so the panel goes straight to the tray frame.
  motion.setReduceMotion(true);
  zone().drop({url("a.txt")});
  run(1.1);
  pipeline.outcomes = {copied()};
  pipeline.delay = 0;
  zone().model().review()->redact();
  run(0.5);
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
  EXPECT_TRUE(panels.front()->frames.back() == zone().geometry().trayFrame());
}

// This fixture adds pile batches and a log of the times spat entries appear.
class ZoneSpit : public ZoneBatch {
 protected:
  // A reviewed pile batch of `names`, redacted with `outcomes`.
  void redactPile(const std::vector<Pile::Item>& items, std::deque<RedactionOutcome> outcomes) {
    // Each item gets one scripted finding and is put on the pile. Choosing the pile starts the
    // batch, given 0.5 per item plus 0.01 to reach review. Then every finding is redacted with no
    // pipeline delay.
    for (const Pile::Item& item : items) {
      readablePath(item.url, 1);
      pile.add(item);
    }
    zone().settle();
    zone().model().onPileChoice(true);
    run(0.5 * static_cast<double>(items.size()) + 0.01);
    ASSERT_EQ(zone().model().phase().kind(), Kind::review);
    pipeline.outcomes = std::move(outcomes);
    pipeline.delay = 0;
    auto review = zone().model().review();
    std::vector<std::vector<Finding>> all;
    for (const AnalyzedDocument& document : review->documents()) all.push_back(document.allFindings());
    review->onRedact(all);
    run(0);
  }
  // A clipboard item lives as an empty file in a fresh private clipboard folder. Other items only
  // name a path in the data folder, and their analysis is scripted.
  Pile::Item item(const std::string& name, bool fromClipboard = false) {
    fs::path path = file(name);
    if (fromClipboard) {
      path = PrivateFolders::makeClipboardFolder() / name;
      FILE* made = std::fopen(path.c_str(), "w");
      std::fclose(made);
    }
    return Pile::Item{Uuid::random(), path, true, fromClipboard};
  }
  std::vector<double> arrivals;
  // This records scheduler time whenever spitEntry becomes set; clearing it records nothing.
  void recordArrivals() {
    QObject::connect(&zone().model(), &NotchModel::spitEntryChanged, [this] {
      if (zone().model().spitEntry()) arrivals.push_back(scheduler.now());
    });
  }
};

// The first copy arrives 0.13 after redact, the recoil, and each later copy 0.53 after the one
// before.
TEST_F(ZoneSpit, ThreeCopiesArriveAfterTheRecoilThenEvery0_53s) {
  recordArrivals();
  const double start = scheduler.now();
  redactPile({item("a.png"), item("b.png"), item("c.png")}, {copied(), copied(), copied()});
  const double redactAt = scheduler.now();
  run(6);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_NEAR(arrivals[0] - redactAt, 0.13, 1e-6);
  EXPECT_NEAR(arrivals[1] - arrivals[0], 0.53, 1e-6);
  EXPECT_NEAR(arrivals[2] - arrivals[1], 0.53, 1e-6);
  (void)start;
}

// Reduced motion opens the tray at once with no recoil and spaces arrivals 0.15 apart. The tray
// then stays about 4.84, checked in 0.01 steps with an 8 s cap.
TEST_F(ZoneSpit, ReducedMotionSpacesCopiesBy0_15sWithoutRecoilAndKeepsTheMinimum) {
  motion.setReduceMotion(true);
  recordArrivals();
  redactPile({item("a.png"), item("b.png"), item("c.png")}, {copied(), copied(), copied()});
  const double opened = scheduler.now();
  EXPECT_EQ(zone().model().phase().kind(), Kind::tray);
  EXPECT_FALSE(zone().model().recoil());
  run(1);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_NEAR(arrivals[1] - arrivals[0], 0.15, 1e-6);
  EXPECT_NEAR(arrivals[2] - arrivals[1], 0.15, 1e-6);
  while (zone().model().phase().kind() == Kind::tray && scheduler.now() - opened < 8) run(0.01);
  EXPECT_GE(scheduler.now() - opened, 4.84 - 1e-6);
  EXPECT_LT(scheduler.now() - opened, 4.84 + 0.09);
}

// Collapsing 0.05 into the 0.13 recoil, before any copy arrives, posts no notification and leaves
// the clipboard's change count untouched.
TEST_F(ZoneSpit, CollapseDuringTheFirstRecoilNotifiesNothingAndLeavesTheClipboard) {
  const std::int64_t before = clipboard.changeCount();
  redactPile({item("a.png", true)}, {copied()});
  run(0.05);
  zone().collapse();
  run(1);
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(clipboard.changeCount(), before);
}

// The clipboard is written while the clipboard folder still exists, checked when the tray phase
// begins. The folder is removed afterwards, and the log order confirms it.
TEST_F(ZoneSpit, AClipboardBatchWritesTheClipboardBeforeItsFolderIsRemoved) {
  const Pile::Item shot = item("Screenshot.png", true);
  bool folderThereAtWrite = false;
  QObject::connect(&zone().model(), &NotchModel::phaseChanged, [&] {
    if (zone().model().phase().kind() == Kind::tray)
      folderThereAtWrite = fs::exists(shot.url.parent_path());
  });
  redactPile({shot}, {copied()});
  run(0.2);
  ASSERT_EQ(clipboard.writes().size(), 1u);
  EXPECT_TRUE(folderThereAtWrite);
  EXPECT_FALSE(fs::exists(shot.url.parent_path()));
  const QStringList notch = logs.texts("notch");
  EXPECT_LT(notch.indexOf(QStringLiteral("Put the redacted copies on the clipboard")),
            notch.indexOf(QStringLiteral("Deleted 1 copied screenshot original(s)")));
}

TEST_F(ZoneSpit, VanishedEntriesAreGroupedButNotNotified) {
  // The second entry is taken out of the tray before the batch. Both copies are still spat and
  // logged, but the notification lists only the one kept, and the tray's selection is left on the
  // removed entry's ID.
  const RedactionOutcome kept = copied();
  const RedactionOutcome gone = copied();
  const TrayEntry goneEntry = *std::find_if(
      tray->list().entries().begin(), tray->list().entries().end(),
      [&](const TrayEntry& entry) { return entry.id == *gone.entryID; });
  tray->remove(goneEntry);
  redactPile({item("a.png"), item("b.png")}, {kept, gone});
  run(2);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].size(), 1u);
  EXPECT_EQ(tray->selectedID(), gone.entryID);
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Spat 2 copies into the tray")));
}

// A batch of more copies than the tray holds: the tray keeps twenty, and the
// banner still names all twenty-four, so its click shows every copy that exists.
TEST_F(ZoneSpit, TheBannerOfABatchLargerThanTheTrayNamesEveryCopy) {
  // Each copied() call adds a tray entry, so the tray already holds its twenty before redacting.
  // The banner must still list all 24 outcome IDs, in order.
  std::vector<Pile::Item> items;
  std::deque<RedactionOutcome> outcomes;
  for (int i = 0; i < 24; ++i) {
    items.push_back(item("shot" + std::to_string(i) + ".png"));
    outcomes.push_back(copied());
  }
  ASSERT_EQ(tray->list().entries().size(), 20u);
  redactPile(items, outcomes);
  run(1);
  ASSERT_EQ(notified.size(), 1u);
  ASSERT_EQ(notified[0].size(), 24u);
  for (std::size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(notified[0][i].id, outcomes[i].entryID);
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Spat 24 copies into the tray")));
}

// The outcomes are copy, failure, copy, so the partial card shows. Cancelling the pending step and
// finishing the batch there puts only b, the item without a copy, back on the pile.
TEST_F(ZoneSpit, TeardownDuringThePartialFailureCardRestoresOnlyTheItemWithoutACopy) {
  const Pile::Item a = item("a.png"), b = item("b.png"), c = item("c.png");
  redactPile({a, b, c}, {copied(), failed(), copied()});
  run(0.01);
  ASSERT_EQ(zone().model().phase().kind(), Kind::failed);
  zone().pending().cancel();
  zone().finishBatch(true);
  ASSERT_EQ(pile.items().size(), 1u);
  EXPECT_EQ(pile.items()[0].id, b.id);
}

}  // namespace
}  // namespace velquin
