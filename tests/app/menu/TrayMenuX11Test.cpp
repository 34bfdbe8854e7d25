// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon and its menu on the suite's X server, embedded in a real system
// tray host (trayer) and driven with xdotool as a user would.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/core/Logger.h"
#include "app/menu/MenuContent.h"
#include "tests/app/menu/MenuSources.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Runs xdotool while this process's event loop keeps serving the menu, and waits
// for it to end: its input has then reached the server. A round trip to the server
// afterwards brings the events that input caused into this process's queue.
bool xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  const bool ended = test::runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
  QGuiApplication::sync();
  QCoreApplication::processEvents();
  return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool clickAt(QPoint point, int button) {
  return xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click",
                  QString::number(button)});
}

class TrayMenuX11 : public ::testing::Test {
 protected:
  // One tray host for the suite: a host that quits while the next starts would
  // leave icons docking into a window that is going away.
  static void SetUpTestSuite() {
    test::ensureApplication<QApplication>();
    QApplication::setQuitOnLastWindowClosed(false);
    host_ = new QProcess;
    host_->start(QStringLiteral("trayer"), {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                                            "120", "--heighttype", "pixel", "--height", "22", "--SetDockType",
                                            "false", "--SetPartialStrut", "false"});
    EXPECT_TRUE(host_->waitForStarted());
  }

  static void TearDownTestSuite() {
    host_->terminate();
    host_->waitForFinished();
    delete host_;
  }

  TrayMenuX11() {
    EXPECT_TRUE(test::runEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    updates_.start();
    MenuCallbacks callbacks;
    callbacks.showLastRedactedFile = [this] { ++reveals_; };
    content_ = std::make_unique<MenuContent>(world_.tray, updates_, std::move(callbacks));
    QObject::connect(&content_->menu(), &QMenu::aboutToShow, [this] { ++openings_; });
    QObject::connect(&content_->icon(), &QSystemTrayIcon::activated, [this] { ++activations_; });
    content_->icon().show();
  }

  ~TrayMenuX11() override {
    content_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QRect iconRect() {
    QRect rect;
    test::runEventsUntil([&] {
      rect = content_->icon().geometry();
      return rect.width() > 0;
    });
    return rect;
  }

  // Clicks the icon until the menu opens (the host may still be docking the icon
  // at the first click); true once it did, and then, while it is still open, it
  // is mapped on the server so that a click lands on it. A click is repeated only
  // when the icon verifiably did not receive it: a second click on the icon while
  // the menu is on its way would close it again.
  bool menuOpens(int button) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int clicked = activations_;
      const int opened = openings_;
      if (!clickAt(iconRect().center(), button)) continue;
      if (!test::runEventsUntil([&] { return activations_ > clicked; }, 5000)) continue;
      if (!test::runEventsUntil([&] { return openings_ > opened; })) return false;
      if (content_->menu().isVisible()) QTest::qWaitForWindowExposed(content_->menu().windowHandle());
      return true;
    }
    return false;
  }

  // Clicks an item of the open menu, opening it again first if it has closed,
  // until `done` holds. A click that reached the server is waited for in full.
  bool clickItem(const QString& title, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
      if (!content_->menu().isVisible() && !menuOpens(3)) continue;
      if (clickAt(actionCentre(title), 1)) test::runEventsUntil(done);
    }
    return done();
  }

  void closeMenu() {
    content_->menu().close();
    EXPECT_TRUE(test::runEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }

  QAction* action(const QString& title) { return findAction(content_->menu(), title); }

  QPoint actionCentre(const QString& title) {
    return content_->menu().mapToGlobal(content_->menu().actionGeometry(action(title)).center());
  }

  void addCopy() { world_.addCopy(); }

  static inline QProcess* host_ = nullptr;
  MenuSources world_;
  test::FakeUpdaterBackend& backend_ = world_.backend;
  UpdateController& updates_ = world_.updates;
  std::unique_ptr<MenuContent> content_;
  int reveals_ = 0;
  int openings_ = 0;
  int activations_ = 0;
};

TEST_F(TrayMenuX11, IconEmbedsAndBothClicksOpenTheMenu) {
  const QRect icon = iconRect();
  EXPECT_EQ(icon.size(), QSize(22, 22));
  EXPECT_FALSE(content_->icon().icon().isNull());
  ASSERT_TRUE(menuOpens(3));
  QStringList titles;
  for (const QAction* action : content_->menu().actions()) titles << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(titles, (QStringList{"Show Last Redacted File", "-", "Settings…", "Welcome…", "Check for Updates…", "-",
                                 "Quit Velquin"}));
  QDir().mkpath(QStringLiteral(VELQUIN_BUILD_DIR "/screenshots/menu"));
  const QRect menu = content_->menu().geometry();
  QImage shot;
  EXPECT_TRUE(test::runEventsUntil([&] {  // the menu drawn: its light face, not the black root
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.pixelColor(menu.center()).lightness() > 100;
  }));
  shot.save(QStringLiteral(VELQUIN_BUILD_DIR "/screenshots/menu/open.png"));
  closeMenu();
  EXPECT_TRUE(menuOpens(1));
  closeMenu();
}

TEST_F(TrayMenuX11, ItemsFollowTheTrayWhileOpenAndAClickLogsAndRuns) {
  ASSERT_TRUE(menuOpens(3));
  EXPECT_FALSE(action("Show Last Redacted File")->isEnabled());
  addCopy();
  EXPECT_TRUE(action("Show Last Redacted File")->isEnabled());
  backend_.setCanCheck(false);
  EXPECT_FALSE(action("Check for Updates…")->isEnabled());

  const LogCapture log;
  EXPECT_TRUE(clickItem("Show Last Redacted File", [this] { return reveals_ == 1; }));
  EXPECT_EQ(log.texts(QStringLiteral("menu")), QStringList{"Menu: Show Last Redacted File"});
}

TEST_F(TrayMenuX11, QuitEndsTheProgramWithoutALogLine) {
  ASSERT_TRUE(menuOpens(3));
  const LogCapture log;
  const QPoint quit = actionCentre("Quit Velquin");
  QTimer::singleShot(0, [quit] { clickAt(quit, 1); });
  QTimer safety;
  safety.callOnTimeout([] { QCoreApplication::exit(2); });
  safety.start(60000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(log.texts(QStringLiteral("menu")).isEmpty());
}

}  // namespace
}  // namespace velquin
