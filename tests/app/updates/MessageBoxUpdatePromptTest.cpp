// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own update dialogs, offscreen: the checking box is gone before
// any result shows, failures carry the warning icon, the program's windows come
// up before the first box, and a build without a feed answers a check with the
// line that says where its updates come from.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/scheduling/VirtualScheduler.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdatePrompt.h"
#include "app/updates/UpdateTexts.h"
#include "support/TemporarySettings.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// What a result box showed, and whether the checking box was still on screen then.
struct Seen {
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool checkingVisible = true;
};

bool checkingVisible() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (box != nullptr && box->isVisible() && box->text() == UpdateTexts::checking()) return true;
  }
  return false;
}

// Records the next modal box once it shows, keeps its picture in the build tree
// as `name`.png, then presses its last button (OK, or "Later" in an offer).
std::shared_ptr<Seen> recordNextBox(const QString& name) {
  auto seen = std::make_shared<Seen>();
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, seen, name] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    *seen = {box->text(), box->icon(), checkingVisible()};
    box->grab().save(QStringLiteral(VELQUIN_BUILD_DIR "/update-%1.png").arg(name));
    box->buttons().last()->click();
  });
  poll->start();
  return seen;
}

TEST(MessageBoxUpdatePrompt, TheCheckingBoxIsGoneBeforeEachResultAndFailuresWarn) {
  int raised = 0;
  MessageBoxUpdatePrompt prompt([&] { ++raised; });
  const struct {
    const char* name;
    std::function<void()> result;
    QString text;
    QMessageBox::Icon icon;
  } cases[] = {
      {"up to date", [&] { prompt.showMessage(UpdateTexts::upToDate()); }, UpdateTexts::upToDate(),
       QMessageBox::Information},
      {"check failed", [&] { prompt.showProblem(UpdateTexts::checkFailed(QStringLiteral("No route."))); },
       UpdateTexts::checkFailed(QStringLiteral("No route.")), QMessageBox::Warning},
      {"download failed", [&] { prompt.showProblem(UpdateTexts::downloadFailed(QStringLiteral("Short."))); },
       UpdateTexts::downloadFailed(QStringLiteral("Short.")), QMessageBox::Warning},
      {"available",
       [&] { EXPECT_EQ(prompt.offerUpdate("1.5", false, false), UpdatePrompt::Choice::later); },
       UpdateTexts::available(QStringLiteral("1.5")), QMessageBox::Information},
  };
  for (const auto& c : cases) {
    raised = 0;
    prompt.showChecking();
    EXPECT_EQ(raised, 1) << c.name;
    EXPECT_TRUE(checkingVisible()) << c.name;
    const std::shared_ptr<Seen> seen = recordNextBox(QString::fromLatin1(c.name).replace(' ', '-'));
    c.result();
    EXPECT_EQ(seen->text, c.text) << c.name;
    EXPECT_EQ(seen->icon, c.icon) << c.name;
    EXPECT_FALSE(seen->checkingVisible) << c.name;
    EXPECT_FALSE(checkingVisible()) << c.name;
  }
}

TEST(MessageBoxUpdatePrompt, TheProgramsWindowsComeUpBeforeTheCheckingBox) {
  bool boxAlreadyShown = true;
  MessageBoxUpdatePrompt prompt([&] { boxAlreadyShown = checkingVisible(); });
  prompt.showChecking();
  EXPECT_FALSE(boxAlreadyShown);
  EXPECT_TRUE(checkingVisible());
}

TEST(MessageBoxUpdatePrompt, WithoutAFeedACheckSaysWhereUpdatesComeFrom) {
  test::TemporarySettings settings;
  VirtualScheduler scheduler{Date(Seconds(1'800'000'000))};
  MessageBoxUpdatePrompt prompt([] {});
  FeedUpdater updater(FeedUpdater::Environment{.currentVersion = QStringLiteral("1.4"),
                                               .scheduler = &scheduler,
                                               .store = &settings.store(),
                                               .prompt = &prompt});
  UpdateController controller(updater, settings.store());
  controller.start();
  EXPECT_FALSE(controller.hasFeed());
  EXPECT_TRUE(controller.canCheckForUpdates()) << "the menu item and --check-for-updates stay usable";
  const std::shared_ptr<Seen> seen = recordNextBox(QStringLiteral("no-feed"));
  controller.checkForUpdates();
  ASSERT_TRUE(test::runEventsUntil([&] { return !seen->text.isEmpty(); }));
  EXPECT_EQ(seen->text, UpdateTexts::noFeed());
  EXPECT_EQ(seen->icon, QMessageBox::Information);
}

}  // namespace
}  // namespace velquin
