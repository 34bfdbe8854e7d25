// SPDX-License-Identifier: GPL-3.0-or-later
// Actions bound to names, and listeners to a name's events, on the offscreen
// platform over the recording hot-key backend.
#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "GlobalShortcuts/MenuItemBinding.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "GlobalShortcuts/ViewModifiers.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The constants' names give the key sequences the tests expect the actions to show.
const Shortcut ctrlAltJ = Shortcut::decoded(38, 0x1800);
const Shortcut ctrlReturn = Shortcut::decoded(36, 0x1000);

// Each test binds to `name` and uses `other` to show that a change under another name is ignored.
class BindingsTest : public testing::ShortcutModuleTest {
 protected:
  const Name name{QStringLiteral("openTray")};
  const Name other{QStringLiteral("other")};
};

TEST_F(BindingsTest, ABoundActionFollowsItsNameThroughTheEventQueueUntilUnbound) {
  QAction action;
  bindShortcut(&action, name);
  // No shortcut is stored under the name yet, so binding alone gives the action none.
  EXPECT_TRUE(action.shortcut().isEmpty());

  saveShortcut(ctrlAltJ, name);
  // The bound action learns of a saved shortcut through a queued event, so the queue must run
  // before the check.
  testing::runQueued();
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));

  saveShortcut(ctrlReturn, other);
  testing::runQueued();
  // A save under another name leaves the action's shortcut as it was.
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));

  saveShortcut(ctrlReturn, name);
  testing::runQueued();
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));

  // Unbinding with no name clears the action at once. Later saves under the old name no longer
  // reach it.
  bindShortcut(&action, std::nullopt);
  EXPECT_TRUE(action.shortcut().isEmpty());
  saveShortcut(ctrlAltJ, name);
  testing::runQueued();
  EXPECT_TRUE(action.shortcut().isEmpty());
}

TEST_F(BindingsTest, SettingAShortcutWithoutAKeySequenceGivesTheActionNone) {
  QAction action;
  setShortcut(&action, ctrlAltJ);
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));
  setShortcut(&action, Shortcut::decoded(69, 0x1000));  // keypad Plus
  // A shortcut without a key sequence clears the action instead of leaving the earlier one.
  EXPECT_TRUE(action.shortcut().isEmpty());
  storeText(name, ctrlReturn.encoded());
  // applyStoredShortcut reads the text stored under the name, here the encoded form of ctrlReturn.
  applyStoredShortcut(&action, name);
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
}

TEST_F(BindingsTest, ALocalShortcutIsClearedWhileARecorderRecords) {
  saveShortcut(ctrlAltJ, name);
  QAction action;
  // A local binding takes the stored shortcut at once, with no queue run.
  bindLocalShortcut(&action, name);
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));

  emit ShortcutCenter::instance().recorderActiveStatusDidChange(true);
  // While a recorder is active the action has no shortcut; the shortcut comes back when recording
  // stops.
  EXPECT_TRUE(action.shortcut().isEmpty());
  emit ShortcutCenter::instance().recorderActiveStatusDidChange(false);
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));

  saveShortcut(ctrlReturn, other);
  // Saves reach a local binding without running the queue, and only saves under its own name.
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+J")));
  saveShortcut(ctrlReturn, name);
  EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
}

TEST_F(BindingsTest, AListenerDeliversUntilItsOwnerGoesAndTheLastOneTakesTheHotKeyBack) {
  saveShortcut(ctrlAltJ, name);
  std::vector<std::string> events;
  auto owner = std::make_unique<QObject>();
  QObject keyUpOwner;
  // This listener hears both key-down and key-up events. Destroying its owner stops the
  // deliveries.
  new ShortcutEventListener(owner.get(), name, [&](EventType type) {
    events.push_back(type == EventType::keyDown ? "down" : "up");
  });
  // Given EventType::keyUp, this observer hears only key releases.
  new ShortcutEventObserver(&keyUpOwner, name, [&](EventType) { events.push_back("only up"); },
                            EventType::keyUp);
  // The listeners take effect through the queue, so it must run before the backend is pressed.
  testing::runQueued();
  ASSERT_TRUE(backend.press(ctrlAltJ));
  // After a press, only the key-down stream has fired.
  EXPECT_THAT(events, ElementsAre("down"));
  ASSERT_TRUE(backend.release(ctrlAltJ));
  // A name's streams run in no particular order.
  EXPECT_THAT(events, UnorderedElementsAre("down", "up", "only up"));

  events.clear();
  // The queue run lets the listener's removal take effect before the next press.
  owner.reset();
  testing::runQueued();
  backend.press(ctrlAltJ);
  backend.release(ctrlAltJ);
  EXPECT_THAT(events, ElementsAre("only up"));
  // One live hold on the hot key remains, for the observer still listening.
  EXPECT_EQ(backend.liveCount(ctrlAltJ), 1);

  // The name keeps no action: the last listener gone, nothing holds the hot key.
  delete keyUpOwner.findChild<ShortcutEventListener*>();
  // Once the queued removal runs, no listener is left and the backend holds the hot key no longer.
  testing::runQueued();
  EXPECT_EQ(backend.liveCount(ctrlAltJ), 0);
}

}  // namespace
}  // namespace GlobalShortcuts
