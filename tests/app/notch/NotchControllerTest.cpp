// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/ZoneWorld.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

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
    notch.reset();
    ZoneWorld::TearDown();
  }

  test::FakeScreens screens;
  test::FakeDragWatching drags{journal};
  std::unique_ptr<NotchController> notch;
};

TEST_F(NotchControllerTest, TwoScreensTwoZonesAndRemovingOneTearsItsZoneDown) {
  notch->start();
  ASSERT_EQ(notch->zones().size(), 2u);
  NotchPanelController* second = notch->zone(QStringLiteral("HDMI-1"));
  ASSERT_NE(second, nullptr);
  second->finishBatch(true);
  logs.clear();
  screens.change({screens.list[0], {QString(), {0, 700, 10, 10}, 710}});
  EXPECT_EQ(notch->zones().size(), 1u);
  EXPECT_TRUE(panels[1]->closed);
  EXPECT_FALSE(panels[0]->closed);
  EXPECT_TRUE(logs.texts("notch").isEmpty()) << "an equal geometry logs nothing";
}

TEST_F(NotchControllerTest, ATopBarMovesThePillDownAndTheZoneReadyLineUsesQtCoordinates) {
  screens.list = {{QStringLiteral("DP-1"), {0, -600, 800, 600}, -32}};
  notch->start();
  NotchPanelController* zone = notch->zone(QStringLiteral("DP-1"));
  ASSERT_NE(zone, nullptr);
  EXPECT_DOUBLE_EQ(zone->geometry().zone().maxY(), -32);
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
  zone->collapse();
  pile.add(Pile::Item{Uuid::random(), dataFolder() / "waiting.png", true, false});
  EXPECT_EQ(zone->model().phase().kind(), Kind::collecting);
  logs.clear();
  notch->offerScreenshot(ScreenshotOffer::file(dataFolder() / "s2.png"));
  EXPECT_EQ(pile.items().size(), 2u);
  EXPECT_EQ(zone->model().phase().kind(), Kind::pile);
  EXPECT_TRUE(logs.texts("screenshots").contains(QStringLiteral("A screenshot joined the pile")));

  notch->offerScreenshot(ScreenshotOffer::clipboard(clipboard.changeCount() + 7));
  EXPECT_EQ(pile.items().size(), 2u);
  ASSERT_FALSE(logs.records().empty());
  EXPECT_EQ(logs.records().back().level, LogLevel::error);
  EXPECT_EQ(logs.records().back().fullText,
            QStringLiteral("Couldn't add the screenshot to the pile: The clipboard changed. Copy "
                           "the screenshot again."));
}

TEST_F(NotchControllerTest, StopEndsTheDragBeforeAnyTeardown) {
  notch->start();
  drags.report(true);
  journal.clear();
  notch->stop();
  ASSERT_FALSE(journal.isEmpty());
  EXPECT_EQ(journal.first(), QStringLiteral("File drag ended"));
  EXPECT_GT(journal.indexOf(QStringLiteral("close")), 0);
  EXPECT_TRUE(notch->zones().empty());
}

TEST_F(NotchControllerTest, ForwardersAfterTheControllerIsGone) {
  notch->start();
  NotchPanelController* zone = notch->zone(QStringLiteral("DP-1"));
  AnalyzeFn analyze = zone->analyze;
  RedactFn redact = zone->redact;
  notch.reset();
  std::optional<AnalysisResult> analysed;
  analyze("/nowhere.txt", {}, [&](AnalysisResult result) { analysed = result; });
  ASSERT_TRUE(analysed);
  EXPECT_FALSE(analysed->document);
  EXPECT_THROW(std::rethrow_exception(analysed->error), AnalysisError);
  std::optional<RedactionOutcome> outcome;
  redact(AnalyzedDocument{}, {}, [&](RedactionOutcome answer) { outcome = answer; });
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->entryID);
  EXPECT_EQ(outcome->note, QStringLiteral("Velquin is shutting down"));
}

}  // namespace
}  // namespace velquin
