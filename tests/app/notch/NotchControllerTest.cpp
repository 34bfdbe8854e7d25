// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include "app/core/PrivateFolders.h"
#include "app/core/ShellTexts.h"
#include "support/ZoneWorld.h"
#include "tests/app/support/ReviewFixtures.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Two fake displays sit side by side: DP-1 at (0, 0, 800, 600) and HDMI-1 at (800, 0, 1000, 700).
// SetUp builds the controller but does not start it. Each test calls start(), or
// startOverFirstDisplay(), before it looks for zones.
class NotchControllerTest : public test::ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    screens.list = {{QStringLiteral("DP-1"), {0, 0, 800, 600}, 600},
                    {QStringLiteral("HDMI-1"), {800, 0, 1000, 700}, 700}};
    notch = std::make_unique<NotchController>(
        NotchServices{screens, drags, panelFactory(), services()});
  }
  void TearDown() override {
    // The controller goes before the world whose screens, drags and services it was given.
    notch.reset();
    ZoneWorld::TearDown();
  }

  // Starts the controller with the pointer over the first display; that display's zone.
  NotchPanelController* startOverFirstDisplay() {
    notch->start();
    // The pointer is placed after start(), at (100, 100), which lies inside DP-1.
    pointer.at = {100, 100};
    return notch->zone(QStringLiteral("DP-1"));
  }

  void expectLastError(const QString& text) {
    // These ASSERTs end only this helper, not the calling test. The check looks at the newest
    // record alone: it must be an error with exactly this text.
    ASSERT_FALSE(logs.records().empty());
    EXPECT_EQ(logs.records().back().level, LogLevel::error);
    EXPECT_EQ(logs.records().back().fullText, text);
  }

  test::FakeScreens screens;
  // The fake drag watcher writes to the same journal as the panels. Tests can therefore check the
  // order of drag lines against "close" lines.
  test::FakeDragWatching drags{journal};
  std::unique_ptr<NotchController> notch;
};

TEST_F(NotchControllerTest, RemovingADisplayDuringAPartialFailureRestoresOnlyTheItemWithoutACopy) {
  notch->start();
  ASSERT_EQ(notch->zones().size(), 2u);
  NotchPanelController* second = notch->zone(QStringLiteral("HDMI-1"));
  script(*second);
  std::vector<Pile::Item> items;
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    const std::filesystem::path path = dataFolder() / name;
    // Each of the three images is given an analysis with one email finding, so every item reaches
    // review with something to redact.
    pipeline.analyses[path].document = testing::document(
        QString::fromStdString(path.string()), SupportedFileKind::image,
        {testing::PageSpec{QStringLiteral("a@b.it"),
                           {testing::finding(DetectionCategory::email, QStringLiteral("a@b.it"))}}});
    items.push_back(Pile::Item{Uuid::random(), path, true, false});
    pile.add(items.back());
  }
  second->model().onPileChoice(true);
  run(2);
  ASSERT_EQ(second->model().phase().kind(), Kind::review);
  // There is one outcome per item, in pile order. b gets no entry id and a failure note, so the
  // batch fails partway and the zone ends in the failed phase.
  pipeline.outcomes = {{addTrayEntry("a").id, QStringLiteral("1 item redacted")},
                       {std::nullopt, QStringLiteral("Couldn't save the redacted copy: x")},
                       {addTrayEntry("c").id, QStringLiteral("1 item redacted")}};
  auto review = second->model().review();
  std::vector<std::vector<Finding>> all;
  for (const AnalyzedDocument& document : review->documents()) all.push_back(document.allFindings());
  review->onRedact(all);
  run(1.6);
  ASSERT_EQ(second->model().phase().kind(), Kind::failed);

  logs.clear();
  journal.clear();
  // The new list keeps DP-1 as it was and replaces HDMI-1 with an unnamed screen. One zone is
  // expected afterwards, so the unnamed screen gets none.
  screens.change({screens.list[0], {QString(), {0, 700, 10, 10}, 710}});
  EXPECT_EQ(notch->zones().size(), 1u);
  EXPECT_EQ(journal.count(QStringLiteral("close")), 1) << "the removed display's panel";
  // The first display's panel stays open. Only the removed display's panel was closed.
  EXPECT_FALSE(panels[0]->closed);
  ASSERT_EQ(pile.items().size(), 1u);
  // The pile is left with b alone, the item whose redaction produced no copy. a and c, which have
  // tray entries, are not restored.
  EXPECT_EQ(pile.items()[0].id, items[1].id);
  EXPECT_FALSE(logs.texts("notch").contains(QStringLiteral("Zone moved: (0, -600, 800, 600)")));
  // DP-1's geometry is unchanged, so no "Zone moved" line may appear.
  for (const QString& line : logs.texts("notch"))
    EXPECT_FALSE(line.startsWith(QStringLiteral("Zone moved"))) << "an equal geometry logs nothing";
  run(5);
  EXPECT_TRUE(notified.empty());
}

TEST_F(NotchControllerTest, ATopBarMovesThePillDownAndTheZoneReadyLineUsesQtCoordinates) {
  // A single display spans y from −600 to 0, with −32 as its third value. The zone's bottom edge
  // lands on −32.
  screens.list = {{QStringLiteral("DP-1"), {0, -600, 800, 600}, -32}};
  notch->start();
  NotchPanelController* zone = notch->zone(QStringLiteral("DP-1"));
  ASSERT_NE(zone, nullptr);
  EXPECT_DOUBLE_EQ(zone->geometry().zone().maxY(), -32);
  // The logged x of 310 is (800 − 180) / 2, which centres the 180-wide pill on the 800-wide
  // display.
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Zone ready: virtualPill (310, 32, 180, 32)")));
}

TEST_F(NotchControllerTest, PointerRuleTopEdgeAndFallbackToThePrimary) {
  notch->start();
  NotchPanelController* first = notch->zone(QStringLiteral("DP-1"));
  NotchPanelController* second = notch->zone(QStringLiteral("HDMI-1"));
  struct Case {
    ScreenPoint at;
    NotchPanelController* zone;
  };
  // Expected owners: (900, 700) at HDMI-1's bottom edge and (800, 0.5) go to HDMI-1. (799.5, 600)
  // goes to DP-1. So do (900, 0) on HDMI-1's top row and the two points outside both displays.
  for (const Case& c : {Case{{900, 700}, second}, Case{{800, 0.5}, second}, Case{{799.5, 600}, first},
                        Case{{900, 0}, first}, Case{{-50, -50}, first}, Case{{5000, 10}, first}}) {
    pointer.at = c.at;
    EXPECT_EQ(notch->zoneUnderMouse(), c.zone) << c.at.x << "," << c.at.y;
  }
}

TEST_F(NotchControllerTest, ScreenshotsGoToTheZoneOrThePile) {
  notch->start();
  pointer.at = {100, 100};
  NotchPanelController* zone = notch->zone(QStringLiteral("DP-1"));
  notch->offerScreenshot(ScreenshotOffer::file(dataFolder() / "s1.png"));
  EXPECT_EQ(zone->model().phase().kind(), Kind::offer);
  // After collapse, adding to the pile makes the resting zone show collecting.
  zone->collapse();
  pile.add(Pile::Item{Uuid::random(), dataFolder() / "waiting.png", true, false});
  EXPECT_EQ(zone->model().phase().kind(), Kind::collecting);
  logs.clear();
  // With the pile holding an item, the new screenshot joins it instead of opening an offer. The
  // zone then shows the pile with 2 items.
  notch->offerScreenshot(ScreenshotOffer::file(dataFolder() / "s2.png"));
  EXPECT_EQ(pile.items().size(), 2u);
  EXPECT_EQ(zone->model().phase().kind(), Kind::pile);
  EXPECT_TRUE(logs.texts("screenshots").contains(QStringLiteral("A screenshot joined the pile")));

  // This change count differs from the clipboard's current one, so the offer is refused as a
  // changed clipboard and the pile stays at 2.
  notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount() + 7));
  EXPECT_EQ(pile.items().size(), 2u);
  expectLastError(QStringLiteral(
      "Couldn't add the screenshot to the pile: The clipboard changed. Copy the screenshot again."));
}

// Encodes a solid-colour image as BMP in memory. The clipboard tests offer it as image/bmp.
QByteArray bmpBytes(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(30, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "bmp");
  return bytes;
}

// The clipboard is read and its image encoded and written on a worker: each way
// in returns with nothing saved yet, and the saved file arrives on the GUI thread.
TEST_F(NotchControllerTest, AClipboardScreenshotIsSavedOffTheGuiThread) {
  struct Row {
    const char* way;
    bool pileWaiting;  // a screenshot already collected: the new one joins the pile
    std::optional<NotchModel::OfferChoice> choice;
    Kind kindAfter;
  };
  const QSize size(64, 48);
  NotchPanelController* zone = startOverFirstDisplay();
  script(*zone);
  // The three ways in: Take More, Redact, and, with a screenshot already collected, joining the
  // pile with no choice made.
  for (const Row& row : {Row{"Take More", false, NotchModel::OfferChoice::takeMore, Kind::pile},
                         Row{"Redact", false, NotchModel::OfferChoice::redact, Kind::working},
                         Row{"joining the pile", true, std::nullopt, Kind::pile}}) {
    SCOPED_TRACE(row.way);
    if (row.pileWaiting) pile.add(Pile::Item{Uuid::random(), dataFolder() / "waiting.png", true, false});
    clipboard.setContent({{QStringLiteral("image/bmp"), bmpBytes(size)}});
    pipeline.analyzed.clear();
    notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount()));
    // The choice is made at once, while the worker may still be saving.
    if (row.choice) zone->model().onOfferChoice(*row.choice);

    // The saved file is found as either the pile item marked fromClipboard or the path last given
    // to analysis.
    const auto saved = [&]() -> std::optional<std::filesystem::path> {
      for (const Pile::Item& item : pile.items()) {
        if (item.fromClipboard) return item.url;
      }
      if (!pipeline.analyzed.empty()) return pipeline.analyzed.back();
      return std::nullopt;
    };
    // Nothing is saved yet, which shows that the offer and the choice returned before the save.
    EXPECT_EQ(saved(), std::nullopt);
    // Wait for the worker to finish, then let the GUI side take its result.
    pool.waitForDone();
    run(0);
    const std::optional<std::filesystem::path> file = saved();
    ASSERT_TRUE(file);
    EXPECT_EQ(QImage(QFile::decodeName(file->c_str())).size(), size);
    EXPECT_EQ(zone->model().phase().kind(), row.kindAfter);
    ASSERT_FALSE(clipboard.readers().empty());
    // The fake clipboard records the threads that read it. The GUI thread must not be one of them.
    EXPECT_FALSE(clipboard.readers().contains(QThread::currentThread()));

    // Each row leaves the pile empty, the zone collapsed and time advanced, so the next row starts
    // from rest.
    pile.discard();
    zone->collapse();
    run(2);
  }
}

// A clipboard that no longer holds an image fails as a save on the GUI thread did:
// the offer shows the failure card, a screenshot for the pile is logged.
TEST_F(NotchControllerTest, AClipboardWithoutAnImageFailsOnceItsSaveEnds) {
  NotchPanelController* zone = startOverFirstDisplay();
  // The clipboard now holds only text. The change count still matches, so the failure comes from
  // the save itself.
  clipboard.setContent({{QStringLiteral("text/plain"), QByteArray("no picture")}});
  notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount()));
  zone->model().onOfferChoice(NotchModel::OfferChoice::redact);
  pool.waitForDone();
  run(0);
  EXPECT_EQ(zone->model().phase(),
            NotchPhase::failed(ShellTexts::screenshotFailureTitle(),
                               QStringLiteral("The clipboard doesn't hold an image anymore.")));
  run(4);

  pile.add(Pile::Item{Uuid::random(), dataFolder() / "waiting.png", true, false});
  logs.clear();
  // This time a screenshot is already waiting, so the offer goes to the pile. The same failure
  // leaves the pile at one item and is logged as an error.
  notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount()));
  pool.waitForDone();
  run(0);
  EXPECT_EQ(pile.items().size(), 1u);
  expectLastError(QStringLiteral(
      "Couldn't add the screenshot to the pile: The clipboard doesn't hold an image anymore."));
}

// "Not now" while a Take More is saving drops the saved file with its folder.
TEST_F(NotchControllerTest, AnOfferDismissedDuringItsSaveKeepsNoFile) {
  // Private folders of this test's own, away from other runs' leftovers.
  const std::filesystem::path runtime = dataFolder() / "runtime";
  std::filesystem::create_directories(runtime);
  // Owner-only permissions on the folder that XDG_RUNTIME_DIR will point to.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // The earlier value, or its absence, is kept so it can be restored at the end.
  const std::optional<QByteArray> savedRuntime =
      qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? std::optional(qgetenv("XDG_RUNTIME_DIR"))
                                                   : std::nullopt;
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  NotchPanelController* zone = startOverFirstDisplay();
  clipboard.setContent({{QStringLiteral("image/bmp"), bmpBytes(QSize(64, 48))}});
  notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount()));
  // Dismiss comes right after Take More, before the worker has saved anything.
  zone->model().onOfferChoice(NotchModel::OfferChoice::takeMore);
  zone->model().onOfferChoice(NotchModel::OfferChoice::dismiss);
  pool.waitForDone();
  run(2);
  EXPECT_TRUE(pile.items().empty());
  EXPECT_EQ(zone->model().phase().kind(), Kind::idle);
  // No folder with the clipboard prefix may be left under the private base.
  for (const auto& entry : std::filesystem::directory_iterator(PrivateFolders::base())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(PrivateFolders::clipboardPrefix))
        << entry.path();
  }
  // This shows that PrivateFolders used the redirected runtime folder, so the loop above looked in
  // the right place.
  EXPECT_EQ(PrivateFolders::base().parent_path(), runtime);
  if (savedRuntime) {
    qputenv("XDG_RUNTIME_DIR", *savedRuntime);
  } else {
    qunsetenv("XDG_RUNTIME_DIR");
  }
}

TEST_F(NotchControllerTest, ScreenshotRoutingInEveryPhase) {
  struct Row {
    const char* phase;
    std::function<void(NotchPanelController&)> arrange;
    bool pileHoldsItems;
    Kind expected;
  };
  // Adds an entry to the tray and then opens the tray.
  auto tray = [this](NotchPanelController& zone) {
    addTrayEntry("copy");
    zone.toggleTray();
  };
  // Adds an entry and hovers over the zone. run(0.15) gives the zone time to reach peek.
  auto peek = [this](NotchPanelController& zone) {
    addTrayEntry("copy");
    zone.hoverChanged(true);
    run(0.15);
  };
  auto review = [this](NotchPanelController& zone) {
    const std::filesystem::path path = dataFolder() / "r.txt";
    pipeline.analyses[path].document = testing::document(
        QString::fromStdString(path.string()), SupportedFileKind::text,
        {testing::PageSpec{QStringLiteral("x"), {}}});
    zone.drop({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
  };
  // A drop without advancing time, so the analysis is still under way and the zone is working.
  auto working = [review](NotchPanelController& zone) { review(zone); };
  auto reviewed = [this, review](NotchPanelController& zone) {
    review(zone);
    run(0.6);
  };
  auto none = [](NotchPanelController&) {};
  // With no pile, a resting zone (idle, armed, peek) shows the offer. Hovering, tray, working and
  // review keep their phase, and an open offer keeps its own. With pile items, the screenshot
  // joins the pile in every phase.
  const std::vector<Row> rows = {
      {"idle", none, false, Kind::offer},
      {"armed", [](auto& zone) { zone.setFileDragActive(true); }, false, Kind::offer},
      {"peek", peek, false, Kind::offer},
      {"hovering", [](auto& zone) { zone.dragEntered(); }, false, Kind::hovering},
      {"tray", tray, false, Kind::tray},
      {"working", working, false, Kind::working},
      {"review", reviewed, false, Kind::review},
      {"offer", [](auto& zone) { zone.offer(ScreenshotOffer::clipboard(1)); }, false, Kind::offer},
      {"collecting", none, true, Kind::pile},
      {"pile", [](auto& zone) { zone.mouseDown(); }, true, Kind::pile},
      {"tray", tray, true, Kind::tray},
      {"review", reviewed, true, Kind::review},
      {"hovering", [](auto& zone) { zone.dragEntered(); }, true, Kind::hovering},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.phase) + (row.pileHoldsItems ? " with a pile" : " without a pile"));
    // Each row starts from scratch: no controller, zones, pile items or tray entries. The
    // controller is then rebuilt and started.
    notch.reset();
    zones.clear();
    pile.takeAll();
    while (!this->tray->list().entries().empty())
      this->tray->remove(this->tray->list().entries().front());
    notch = std::make_unique<NotchController>(
        NotchServices{screens, drags, panelFactory(), services()});
    notch->start();
    // The pointer sits at the centre of DP-1's zone, so the screenshot is routed to DP-1.
    pointer.at = centre(notch->zone(QStringLiteral("DP-1"))->geometry().zone());
    NotchPanelController& zone = *notch->zone(QStringLiteral("DP-1"));
    script(zone);
    // The pile starts while the zone rests, except for a review (a drop would join
    // the pile): there it starts from another display meanwhile.
    const bool pileFirst = row.pileHoldsItems && std::string(row.phase) != "review";
    const Pile::Item waiting{Uuid::random(), dataFolder() / "first.png", true, false};
    if (pileFirst) pile.add(waiting);
    row.arrange(zone);
    if (row.pileHoldsItems && !pileFirst) pile.add(waiting);
    const std::size_t pileBefore = pile.items().size();
    const NotchPhase before = zone.model().phase();
    logs.clear();
    notch->offerScreenshot(ScreenshotOffer::file(dataFolder() / "new.png"));
    EXPECT_EQ(zone.model().phase().kind(), row.expected);
    // An offer that was already open must stay the very same offer, not just another phase of the
    // offer kind.
    if (row.expected == before.kind() && row.expected == Kind::offer) {
      EXPECT_EQ(zone.model().phase(), before) << "a busy zone keeps its own offer";
    }
    // The pile grows by exactly one item when it already held items, and otherwise stays the same.
    EXPECT_EQ(pile.items().size(), pileBefore + (row.pileHoldsItems ? 1 : 0));
    EXPECT_EQ(logs.texts("screenshots").contains(QStringLiteral("A screenshot joined the pile")),
              row.pileHoldsItems);
  }
}

TEST_F(NotchControllerTest, StopEndsTheDragBeforeAnyTeardown) {
  notch->start();
  // An active file drag is reported before stop().
  drags.report(true);
  journal.clear();
  notch->stop();
  ASSERT_FALSE(journal.isEmpty());
  // The drag-end line comes first, and a "close" line comes after it.
  EXPECT_EQ(journal.first(), QStringLiteral("File drag ended"));
  EXPECT_GT(journal.indexOf(QStringLiteral("close")), 0);
  EXPECT_TRUE(notch->zones().empty());
}

TEST_F(NotchControllerTest, ForwardersAfterTheControllerIsGone) {
  notch->start();
  NotchPanelController* zone = notch->zone(QStringLiteral("DP-1"));
  // Copies of the zone's forwarders, kept after the controller is destroyed.
  AnalyzeFn analyze = zone->analyze;
  RedactFn redact = zone->redact;
  notch.reset();
  std::optional<AnalysisResult> analysed;
  // The callback runs before analyze returns, with no document and an AnalysisError.
  analyze("/nowhere.txt", {}, [&](AnalysisResult result) { analysed = result; });
  ASSERT_TRUE(analysed);
  EXPECT_FALSE(analysed->document);
  EXPECT_THROW(std::rethrow_exception(analysed->error), AnalysisError);
  std::optional<RedactionOutcome> outcome;
  redact(AnalyzedDocument{}, {}, [&](RedactionOutcome answer) { outcome = answer; });
  ASSERT_TRUE(outcome);
  // Redact also answers at once, with no entry id and a shutting-down note.
  EXPECT_FALSE(outcome->entryID);
  EXPECT_EQ(outcome->note, QStringLiteral("Velquin is shutting down"));
}

}  // namespace
}  // namespace velquin
