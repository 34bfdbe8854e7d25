// SPDX-License-Identifier: GPL-3.0-or-later
// The displays, pointer and beep through Qt, on the offscreen platform configured
// with two displays, one above the other's top edge (negative y).
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/notch/DesignCoordinates.h"
#include "app/linux/QtPointerAndBeep.h"
#include "app/linux/QtScreens.h"
#include "tests/app/notch/support/ZoneWorld.h"

namespace velquin {
namespace {

class QtScreensTest : public test::ZoneWorld {
 protected:
  static void SetUpTestSuite() {
    // Static so that the folder, and the config file in it, outlive this function for the whole
    // run.
    static QTemporaryDir folder;
    QFile config(folder.filePath("screens.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // In Qt's y, DP-1 spans 0..1080 and HDMI-1 spans -900..0. HDMI-1's bottom edge therefore meets
    // DP-1's top edge, starting 200 pixels in from DP-1's left.
    config.write(R"({"screens": [
      {"name": "DP-1", "x": 0, "y": 0, "width": 1920, "height": 1080,
       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "HDMI-1", "x": 200, "y": -900, "width": 1600, "height": 900,
       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    // Set before the base setup, because Qt picks the platform and its config file only when a GUI
    // application is created.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    ZoneWorld::SetUpTestSuite();
  }

  QtScreens screens_;
};

TEST_F(QtScreensTest, BothDisplaysAreListedPrimaryFirstAndTheirFramesConvertBack) {
  const std::vector<ScreenInfo> listed = screens_.screens();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, QGuiApplication::primaryScreen()->name());
  QStringList ids;
  for (const ScreenInfo& screen : listed) {
    ids << screen.id;
    QScreen* qt = nullptr;
    for (QScreen* candidate : QGuiApplication::screens()) {
      if (candidate->name() == screen.id) qt = candidate;
    }
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(DesignCoordinates::toQt(screen.frame), QRectF(qt->geometry()));
    // The test expects each whole frame to be usable, so the available top is the frame's top. For
    // HDMI-1, Qt's y range -900..0 becomes 0..900 here, giving 900.
    EXPECT_EQ(screen.availableTop, screen.frame.maxY());
  }
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"DP-1", "HDMI-1"}));
  // Whichever entry is not DP-1 is HDMI-1, wherever the primary-first order placed it.
  EXPECT_EQ(DesignCoordinates::toQt(listed[listed[0].id == "DP-1" ? 1 : 0].frame), QRectF(200, -900, 1600, 900));
}

TEST_F(QtScreensTest, TheNotchControllerBuildsAZoneOnEachDisplay) {
  test::FakeDragWatching drags{journal};
  NotchController notch(NotchServices{screens_, drags, panelFactory(), services()});
  notch.start();
  ASSERT_EQ(notch.zones().size(), 2u);
  EXPECT_NE(notch.zone("DP-1"), nullptr);
  ASSERT_NE(notch.zone("HDMI-1"), nullptr);
  // The upper display's pill hangs from its own top edge, at y = -900 in Qt.
  EXPECT_EQ(DesignCoordinates::toQt(notch.zone("HDMI-1")->geometry().zone()).top(), -900);
  notch.stop();
}

TEST_F(QtScreensTest, ChangesInOneEventLoopTurnAreReportedOnce) {
  int changes = 0;
  // Emitting a signal calls its handlers at once, yet the count must stay 0 until posted events
  // are delivered. The five signals below fold into one report.
  screens_.onChange = [&] { ++changes; };
  for (QScreen* screen : QGuiApplication::screens()) {
    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(screen->availableGeometry());
  }
  emit qGuiApp->screenAdded(QGuiApplication::screens().back());
  EXPECT_EQ(changes, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(changes, 1);
  // A change in a later event-loop turn is reported on its own.
  emit QGuiApplication::primaryScreen()->geometryChanged(QGuiApplication::primaryScreen()->geometry());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(changes, 2);
}

TEST_F(QtScreensTest, ThePointerIsInDesignCoordinates) {
  // The point lies inside HDMI-1. Design coordinates flip the sign of y, so -450 in Qt becomes
  // 450.
  QCursor::setPos(300, -450);
  EXPECT_EQ(QtPointer().location(), (ScreenPoint{300, 450}));
}

}  // namespace
}  // namespace velquin
