// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window on the suite's X server, driven with xdotool; screenshots of
// the screen go to <build>/screenshots/settings/.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/Recorder.h"
#include "GlobalShortcuts/X11Shortcuts.h"
#include "app/settings/DetectionSettingsView.h"
#include "app/settings/GeneralSettingsView.h"
#include "app/settings/MiddleElidedLabel.h"
#include "app/settings/SettingsWindowController.h"
#include "support/SettingsHarness.h"
#include "QtTestApplication.h"
#include "X11Commands.h"

namespace velquin {
namespace {

using Tab = SettingsWindowController::Tab;

using test::serverGeometry;
using test::xdotool;

// Pending events run first so the last repaints reach the X server; grabWindow(0) grabs the whole
// screen, not one window.
void screenshot(const QString& name) {
  const QString folder = QStringLiteral(VELQUIN_BUILD_DIR "/screenshots/settings");
  QDir().mkpath(folder);
  QApplication::processEvents();
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + ".png");
}

// The point is mapped to global coordinates and the real pointer is moved there; --sync makes
// xdotool wait until the pointer arrives before it clicks. The assertion only ends this helper,
// not the calling test.
void clickAt(QWidget& widget, QPoint point) {
  const QPoint global = widget.mapToGlobal(point);
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y()) +
                      " click 1"));
}
void clickCentre(QWidget& widget) { clickAt(widget, widget.rect().center()); }
// Check boxes and radio buttons answer clicks on their indicator and text only.
void clickIndicator(QWidget& widget) { clickAt(widget, QPoint(8, widget.height() / 2)); }

// Each test gets its own temporary folder, a real login item service inside it, a harness over
// that service, real X11 shortcuts and a controller over the two views.
class SettingsWindowX11 : public ::testing::Test {
 protected:
  // Members are built in declaration order, so temp_ exists before login_ reads its path, and
  // login_ before harness_ takes its address.
  SettingsWindowX11()
      : login_({temp_.path() + "/config", {temp_.path() + "/xdg"}, temp_.path() + "/Velquin Test/velquin"}),
        harness_(&login_) {
    // Closing the settings window must not quit the application; the last test checks this.
    QApplication::setQuitOnLastWindowClosed(false);
    // The defaults store is set before the X11 shortcuts are made, so a recorded shortcut is
    // written to the test's own settings file.
    GlobalShortcuts::setDefaultsStore(harness_.store());
    x11_ = std::make_unique<GlobalShortcuts::X11Shortcuts>();
    general_ = new GeneralSettingsView(harness_.general());
    detection_ = new DetectionSettingsView(harness_.detection());
    controller_ = std::make_unique<SettingsWindowController>(general_, detection_);
  }
  // The controller and its views go first, then the shortcut backend, both before the harness and
  // login service they refer to.
  ~SettingsWindowX11() override {
    controller_.reset();
    x11_.reset();
  }

  QMainWindow& window() { return controller_->window(); }
  // Being visible is not enough: the window must also be exposed, and the X server's size must
  // match Qt's, so the window manager has applied it.
  void waitShown() {
    ASSERT_TRUE(test::runEventsUntil([this] {
      return window().isVisible() && window().windowHandle()->isExposed() &&
             serverGeometry(window().winId()).size() == window().size();
    }));
  }
  // Clicks a tab's toolbar button and waits for the window to take its size.
  void clickTab(Tab tab) {
    // The window animates to the new size, so the helper waits until the server reports the tab's
    // preferred size.
    clickCentre(*controller_->toolBar().widgetForAction(&controller_->tabAction(tab)));
    const QSize size = controller_->preferredSize(tab);
    ASSERT_TRUE(test::runEventsUntil([&] { return serverGeometry(window().winId()).size() == size; }));
  }

  QTemporaryDir temp_;
  LoginItemService login_;
  test::SettingsHarness harness_;
  std::unique_ptr<GlobalShortcuts::X11Shortcuts> x11_;
  // The controller is handed these views; the fixture never deletes them.
  GeneralSettingsView* general_;
  DetectionSettingsView* detection_;
  std::unique_ptr<SettingsWindowController> controller_;
};

// The fresh window is centred on the available screen area, within 2 pixels of Manhattan distance.
TEST_F(SettingsWindowX11, GeneralTabFreshWithAMissingFolderAndAfterAFailedLoginToggle) {
  controller_->show();
  waitShown();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window().geometry().center() - screen.center()).manhattanLength(), 2);
  screenshot("general-fresh");

  harness_.chooserAnswers.push_back(std::filesystem::path("/data/u/Documents/Redacted"));
  clickIndicator(general_->inAFolder());
  ASSERT_TRUE(test::runEventsUntil([this] { return general_->folderMissing().isVisible(); }));
  EXPECT_EQ(general_->folderPath().fullText(), QStringLiteral("~/Documents/Redacted"));

  // The fixture's login service looks in temp_/config, so a file created there after the window is
  // up makes the next toggle fail.
  QDir().mkpath(temp_.path() + "/config");
  QFile blocker(temp_.path() + "/config/autostart");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  clickIndicator(general_->launchAtLogin());
  ASSERT_TRUE(test::runEventsUntil([this] { return general_->loginError().isVisible(); }));
  EXPECT_EQ(general_->loginError().text(), QStringLiteral("Couldn't change it: Not a directory"));
  EXPECT_FALSE(general_->launchAtLogin().isChecked());
  // Taller now than the screen: the window is cut to the screen and its page scrolls.
  const QSize general = controller_->preferredSize(Tab::general);
  auto* scroll = window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The expected size uses the real scroll bar's width and no frame margins, matching what the
  // controller applies.
  const QSize fitted = fittedSize(general, screen, QMargins(), scroll->verticalScrollBar()->sizeHint().width());
  ASSERT_TRUE(test::runEventsUntil([&] { return serverGeometry(window().winId()).size() == fitted; }));
  EXPECT_TRUE(screen.contains(serverGeometry(window().winId())));
  // The scroll bar appears only when the page is taller than the screen, which depends on the
  // display the suite runs on.
  EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), general.height() > screen.height());
  screenshot("general-missing-folder-failed-login");
}

// Clicking the recorder row must give it keyboard focus before xdotool types the keys.
TEST_F(SettingsWindowX11, TheRecorderRowRecordsATypedShortcutIntoTheSettingsFile) {
  controller_->show();
  waitShown();
  clickCentre(general_->recorder().control());
  ASSERT_TRUE(test::runEventsUntil([this] { return general_->recorder().control().hasFocus(); }));
  ASSERT_TRUE(xdotool("key ctrl+alt+j"));
  // The stored value is a JSON string whose fields are shown as stored; the file is then read
  // back, so the shortcut must reach the disk and not only the store in memory.
  ASSERT_TRUE(test::runEventsUntil([this] {
    return harness_.store().contains(QStringLiteral("GlobalShortcuts_openTray"));
  }));
  EXPECT_EQ(harness_.store().object(QStringLiteral("GlobalShortcuts_openTray")).toString(),
            QStringLiteral("{\"carbonKeyCode\":38,\"carbonModifiers\":6144}"));
  QFile file(QString::fromStdString(harness_.store().file().string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains(
      R"("GlobalShortcuts_openTray": "{\"carbonKeyCode\":38,\"carbonModifiers\":6144}")"));
  ASSERT_TRUE(test::runEventsUntil([this] {
    return general_->recorder().control().text().contains(QStringLiteral("Ctrl+Alt+J"));
  }));
  // The test waits for the setting to become false, so a single click must turn a setting that
  // starts out on to off.
  clickIndicator(general_->offerScreenshots());
  ASSERT_TRUE(test::runEventsUntil([this] { return !harness_.settings().offerScreenshots(); }));
  screenshot("general-recorded-ctrl-alt-j");
}

// Switching tabs keeps the top-left corner, and the detection window is the 500 × 460 page plus
// the toolbar height.
TEST_F(SettingsWindowX11, TabsKeepTheTopLeftCornerAndAClosedWindowReopensCentredOnItsTab) {
  controller_->show();
  waitShown();
  const QRect start = serverGeometry(window().winId());
  clickTab(Tab::detection);
  const QRect detection = serverGeometry(window().winId());
  EXPECT_EQ(detection.topLeft(), start.topLeft());
  EXPECT_EQ(detection.size(), controller_->preferredSize(Tab::detection));
  EXPECT_EQ(detection_->size(), QSize(500, 460));
  EXPECT_EQ(detection.size(), QSize(500, 460 + controller_->toolBar().height()));
  // The page fills the window: no outer scroll bar, no blank band below the form.
  auto* scroll = window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(scroll->viewport()->height(), detection_->height());
  screenshot("detection-empty");

  QStringList terms;
  for (int i = 1; i <= 25; ++i) terms << QStringLiteral("Client %1").arg(i);
  // Adding 25 terms does not change the window size, because the list scrolls inside the page.
  harness_.settings().setCustomTerms(terms);
  QApplication::processEvents();
  EXPECT_EQ(serverGeometry(window().winId()).size(), detection.size());
  screenshot("detection-25-terms");

  // Going back to general restores the starting size exactly, which differs from the detection
  // height.
  clickTab(Tab::general);
  const QRect general = serverGeometry(window().winId());
  EXPECT_EQ(general.topLeft(), start.topLeft());
  EXPECT_EQ(general.size(), start.size());
  EXPECT_NE(general.height(), detection.height());

  clickTab(Tab::detection);
  window().close();
  ASSERT_TRUE(test::runEventsUntil([this] { return !window().isVisible(); }));
  // The window is moved away while hidden, so the checks below show that reopening centres it
  // again instead of keeping the old place.
  window().move(0, 0);
  controller_->show();
  waitShown();
  EXPECT_EQ(controller_->selectedTab(), Tab::detection);
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Detection"));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window().geometry().center() - screen.center()).manhattanLength(), 2);
  // Closing the window must not have started the application's shutdown.
  EXPECT_FALSE(QApplication::closingDown());
}

}  // namespace
}  // namespace velquin
