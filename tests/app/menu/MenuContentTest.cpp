// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu/MenuContent.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

#include "app/core/Logger.h"
#include "tests/app/menu/MenuSources.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Each test gets a fresh fixture. The menu is built only on the first content() call, so a test
// can change the tray or updater before that call. Every callback in the menu counts its runs in
// calls_ under a short name.
class MenuContentTest : public ::testing::Test {
 protected:
  // A QApplication has to exist before any menu, action or icon is made.
  MenuContentTest() { test::ensureApplication<QApplication>(); }

  // Starts updates_ just before MenuContent is built on it, then keeps that one instance for the
  // rest of the test.
  MenuContent& content() {
    if (!content_) {
      updates_.start();
      MenuCallbacks callbacks;
      // count(name) returns a callback that adds one to calls_[name]. It keeps the pointer, so
      // name must outlive the menu, as these string literals do.
      const auto count = [this](const char* name) { return [this, name] { ++calls_[name]; }; };
      callbacks.showLastRedactedFile = count("reveal");
      callbacks.showSettings = count("settings");
      callbacks.showWelcome = count("welcome");
      callbacks.installOrCheckForUpdates = count("install");
      callbacks.checkForUpdates = count("check");
      // The callbacks capture this, so they are only valid while the fixture lives. content_ is a
      // member, so it never outlives them.
      content_ = std::make_unique<MenuContent>(world_.tray, updates_, std::move(callbacks));
    }
    return *content_;
  }

  // Titles of the menu's actions in order, "-" for a separator, "(off)" after a
  // disabled one.
  QStringList shownItems() {
    QStringList items;
    // Calling content() here builds the menu if the test has not built it yet.
    for (const QAction* action : content().menu().actions()) {
      if (action->isSeparator()) items << QStringLiteral("-");
      else items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return items;
  }

  // findAction records a test failure and returns null when no title matches, so a later ->call on
  // the result then crashes the test.
  QAction* action(const QString& title) { return findAction(content().menu(), title); }
  void addCopy() { world_.addCopy(); }

  MenuSources world_;
  // These references bind to members of world_, which is declared first and so is already
  // constructed.
  test::FakeUpdaterBackend& backend_ = world_.backend;
  UpdateController& updates_ = world_.updates;
  std::map<std::string, int> calls_;
  // Declared last, so it is destroyed first: before calls_, which its callbacks write, and before
  // world_, whose tray and updater it was given.
  std::unique_ptr<MenuContent> content_;
};

TEST_F(MenuContentTest, IconIsOurOwnSvgAndNamesTheProgram) {
  const QIcon icon = MenuContent::menuBarIcon();
  ASSERT_FALSE(icon.isNull());
  // The icon is drawn at the tray size of 22 by 22. The test then looks for opaque pixels (alpha
  // over 200) that are near white (lightness over 230) and near black (under 60).
  const QImage image = icon.pixmap(22, 22).toImage();
  EXPECT_EQ(image.size(), QSize(22, 22));
  bool white = false;
  bool dark = false;
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 22; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() > 200 && pixel.lightness() > 230) white = true;
      if (pixel.alpha() > 200 && pixel.lightness() < 60) dark = true;
    }
  }
  EXPECT_TRUE(white);
  EXPECT_TRUE(dark);  // the outline
  EXPECT_EQ(content().icon().toolTip(), "Velquin");
  EXPECT_EQ(content().menu().title(), "Velquin");
  // The icon's context menu is compared by address: it must be this very menu, not a copy.
  EXPECT_EQ(content().icon().contextMenu(), &content().menu());
}

TEST_F(MenuContentTest, ItemsFollowTheTrayAndTheUpdaterWhileOpen) {
  // The tray starts empty, so the reveal item is disabled. With no update pending, the list starts
  // with that item.
  EXPECT_EQ(shownItems(), (QStringList{"Show Last Redacted File (off)", "-", "Settings…", "Welcome…",
                                       "Check for Updates…", "-", "Quit Velquin"}));
  EXPECT_EQ(action("Settings…")->shortcut(), QKeySequence("Ctrl+,"));
  EXPECT_EQ(action("Quit Velquin")->shortcut(), QKeySequence("Ctrl+Q"));

  QAction* reveal = action("Show Last Redacted File");
  addCopy();
  // The pointer stays the same after the tray changes, so the action is updated rather than
  // replaced.
  EXPECT_EQ(action("Show Last Redacted File"), reveal);  // updated in place: an open menu stays open
  EXPECT_TRUE(reveal->isEnabled());
  backend_.setCanCheck(false);
  EXPECT_FALSE(action("Check for Updates…")->isEnabled());
  backend_.setCanCheck(true);
  EXPECT_TRUE(action("Check for Updates…")->isEnabled());

  // With ready false the update row reads "Update to 2.1…" and a separator follows it. With true
  // it becomes "Restart to Update to 2.1".
  updates_.setPending(QStringLiteral("2.1"), false);
  EXPECT_EQ(shownItems().mid(0, 3), (QStringList{"Update to 2.1…", "-", "Show Last Redacted File"}));
  updates_.setPending(QStringLiteral("2.1"), true);
  EXPECT_EQ(shownItems().first(), "Restart to Update to 2.1");
}

TEST_F(MenuContentTest, EachActionLogsItsLineAndRunsItsCallback) {
  addCopy();
  // A ready pending update gives the restart title. Triggering that item runs the install callback
  // and logs "Menu: Update".
  updates_.setPending(QStringLiteral("2.1"), true);
  const LogCapture log;
  for (const QString title : {"Restart to Update to 2.1", "Show Last Redacted File", "Settings…", "Welcome…",
                              "Check for Updates…"}) {
    action(title)->trigger();
  }
  EXPECT_EQ(log.texts(QStringLiteral("menu")),
            (QStringList{"Menu: Update", "Menu: Show Last Redacted File", "Menu: Settings", "Menu: Welcome",
                         "Menu: Check for Updates"}));
  // Quit is left out of the loop because triggering it would end the event loop.
  EXPECT_EQ(calls_, (std::map<std::string, int>{
                        {"install", 1}, {"reveal", 1}, {"settings", 1}, {"welcome", 1}, {"check", 1}}));
}

// The keys shown beside the items work while the menu is open: the menu closes and
// the item runs; other keys and closed menus run nothing.
TEST_F(MenuContentTest, TheKeysShownBesideItemsRunThemWhileTheMenuIsOpen) {
  const LogCapture log;
  QMenu& menu = content().menu();
  struct Case {
    QKeyCombination keys;
    QStringList lines;
  };
  // Only the shortcut shown beside an item runs it. Ctrl+W is no item's shortcut, and a plain
  // comma lacks the Ctrl modifier.
  const Case cases[] = {
      {Qt::ControlModifier | Qt::Key_Comma, {"Menu: Settings"}},
      {Qt::ControlModifier | Qt::Key_W, {}},
      {QKeyCombination(Qt::Key_Comma), {}},
  };
  for (const Case& c : cases) {
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    // A fresh capture for each case, so lines holds only that key's output.
    const LogCapture lines;
    QTest::keyClick(&menu, c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_EQ(lines.texts(QStringLiteral("menu")), c.lines) << QKeySequence(c.keys).toString().toStdString();
    // The menu stays open exactly when the key ran nothing.
    EXPECT_EQ(menu.isVisible(), c.lines.isEmpty());
    menu.hide();
  }
  EXPECT_EQ(calls_, (std::map<std::string, int>{{"settings", 1}}));

  menu.popup(QPoint(10, 10));
  // A zero-delay timer sends the key once exec() is running. Quit ending the loop is what makes
  // exec() return here, with 0.
  QTimer::singleShot(0, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Q, Qt::ControlModifier); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(menu.isVisible());
}

TEST_F(MenuContentTest, QuitEndsTheEventLoopWithoutALogLine) {
  const LogCapture log;
  // The trigger is posted so that it runs inside the loop that exec() starts. Quit writes no
  // "menu" log line.
  QTimer::singleShot(0, &content(), [this] { action("Quit Velquin")->trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(log.texts(QStringLiteral("menu")).isEmpty());
}

}  // namespace
}  // namespace velquin
