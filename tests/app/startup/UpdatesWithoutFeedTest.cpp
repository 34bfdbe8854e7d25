// SPDX-License-Identifier: GPL-3.0-or-later
// A build without an update feed, wired as the program wires it: "Check for
// Updates…" in the tray menu and the --check-for-updates command both answer with
// the program's box that says where this build's updates come from.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/menu/MenuContent.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/startup/ForwardedCommands.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdatePrompt.h"
#include "app/updates/UpdateTexts.h"
#include "tests/app/menu/MenuSources.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// The texts of the modal boxes shown while `action` runs; each is closed with OK.
QStringList boxesShownBy(const std::function<void()>& action) {
  QStringList texts;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts << box->text();
    box->buttons().last()->click();
  });
  poll.start(5);
  action();
  test::runEventsUntil([&] { return !texts.isEmpty(); }, 5000);
  return texts;
}

TEST(UpdatesWithoutFeed, TheMenuItemAndTheCommandShowWhereUpdatesComeFrom) {
  MenuSources sources;
  MessageBoxUpdatePrompt prompt([] {});
  FeedUpdater updater(FeedUpdater::Environment{.currentVersion = QStringLiteral("1.4"),
                                               .scheduler = &sources.scheduler,
                                               .store = &sources.settings.store(),
                                               .prompt = &prompt});
  UpdateController controller(updater, sources.settings.store());
  controller.start();
  const auto checkForUpdates = [&] { controller.checkForUpdates(); };
  MenuContent content(sources.tray, controller, MenuCallbacks{{}, {}, {}, {}, checkForUpdates});
  const MenuActions actions{{}, {}, [&] { return controller.canCheckForUpdates(); }, checkForUpdates, {}};

  QAction* item = findAction(content.menu(), QStringLiteral("Check for Updates\u2026"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(boxesShownBy([&] { item->trigger(); }), QStringList{UpdateTexts::noFeed()});
  EXPECT_EQ(boxesShownBy([&] { runForwardedCommand(QStringLiteral("check-for-updates"), actions); }),
            QStringList{UpdateTexts::noFeed()});
}

}  // namespace
}  // namespace velquin
