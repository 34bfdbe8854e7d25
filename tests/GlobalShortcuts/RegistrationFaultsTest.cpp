// SPDX-License-Identifier: GPL-3.0-or-later
// Registrations the system refuses or takes away, and combinations shared by
// several names.
#include <gtest/gtest.h>

#include "GlobalShortcuts/EventStream.h"
#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using RegistrationFaultsTest = testing::ShortcutModuleTest;

const Shortcut ctrlAltT(17, CarbonModifier::control | CarbonModifier::option);
const Shortcut ctrlAltK(40, CarbonModifier::control | CarbonModifier::option);
const Shortcut superJ(38, CarbonModifier::command);
// The status the fake backend reports for refused and dropped registrations in these tests.
constexpr RegistrationStatus badAccess{10};

// A refusal leaves the name disabled and failed with one status change. Each enable retries with
// the backend, so once it accepts, a press runs the handler exactly once.
TEST_F(RegistrationFaultsTest, ARefusedRegistrationIsNotLiveAndIsRetriedAtTheNextEnable) {
  const Name openTray(QStringLiteral("openTray"));
  int runs = 0;
  onKeyDown(openTray, [&] { ++runs; });
  backend.refuse(ctrlAltT, badAccess);
  openTray.setShortcut(ctrlAltT);
  EXPECT_FALSE(isEnabled(openTray));
  EXPECT_TRUE(registrationFailed(openTray));
  EXPECT_EQ(statusChanges, QStringList{QStringLiteral("openTray")});

  enable(openTray);  // still held by the other program
  EXPECT_TRUE(registrationFailed(openTray));

  backend.accept(ctrlAltT);
  enable(openTray);
  EXPECT_TRUE(isEnabled(openTray));
  EXPECT_FALSE(registrationFailed(openTray));
  EXPECT_TRUE(backend.press(ctrlAltT));
  EXPECT_EQ(runs, 1);
}

// After the backend accepts, attaching a handler retries the refused shortcut. Later, saving the
// same shortcut again retries it too.
TEST_F(RegistrationFaultsTest, AttachingOrSavingAgainRetriesAFailedRegistration) {
  const Name name(QStringLiteral("n"));
  backend.refuse(ctrlAltT, badAccess);
  name.setShortcut(ctrlAltT);
  backend.accept(ctrlAltT);
  onKeyDown(name, [] {});
  EXPECT_TRUE(isEnabled(name));

  backend.refuse(superJ, badAccess);
  name.setShortcut(superJ);
  EXPECT_TRUE(registrationFailed(name));
  backend.accept(superJ);
  name.setShortcut(superJ);
  EXPECT_TRUE(isEnabled(name));
}

// Only names with a handler are registered on a new backend: storedOnly is neither enabled nor
// failed. Setting the same backend again retries, and one live registration results.
TEST_F(RegistrationFaultsTest, ANewBackendRegistersTheShortcutsInUse) {
  RecordingHotKeyBackend first;
  setHotKeyBackend(first);
  const Name withAction(QStringLiteral("withAction"), ctrlAltK);
  const Name storedOnly(QStringLiteral("storedOnly"), superJ);
  onKeyDown(withAction, [] {});
  backend.refuse(ctrlAltK, badAccess);
  setHotKeyBackend(backend);
  EXPECT_TRUE(registrationFailed(withAction));
  EXPECT_FALSE(isEnabled(storedOnly));
  EXPECT_FALSE(registrationFailed(storedOnly));
  backend.accept(ctrlAltK);
  setHotKeyBackend(backend);
  EXPECT_TRUE(isEnabled(withAction));
  EXPECT_EQ(backend.liveCount(ctrlAltK), 1);
  first.drop(ctrlAltK, badAccess);  // the old backend no longer counts
  EXPECT_TRUE(isEnabled(withAction));
}

// Once dropped, the name turns failed with exactly one status change, and enable registers it
// again.
TEST_F(RegistrationFaultsTest, AHotKeyDroppedByTheSystemIsNoLongerEnabled) {
  const Name name(QStringLiteral("n"));
  name.setShortcut(ctrlAltK);
  ASSERT_TRUE(isEnabled(name));
  statusChanges.clear();
  backend.drop(ctrlAltK, badAccess);
  EXPECT_FALSE(isEnabled(name));
  EXPECT_TRUE(registrationFailed(name));
  EXPECT_EQ(statusChanges.size(), 1);
  enable(name);
  EXPECT_TRUE(isEnabled(name));
}

// Both names share one live registration. Clearing a, moving a away or removing a's handler keeps
// b enabled and its handler reachable.
TEST_F(RegistrationFaultsTest, ClearingOneOfTwoNamesOnACombinationKeepsTheOther) {
  const Name a(QStringLiteral("a")), b(QStringLiteral("b"));
  a.setShortcut(ctrlAltK);
  b.setShortcut(ctrlAltK);
  int runsOfB = 0;
  onKeyDown(a, [] {});
  onKeyDown(b, [&] { ++runsOfB; });

  a.setShortcut(std::nullopt);
  EXPECT_TRUE(isEnabled(b));
  EXPECT_TRUE(backend.press(ctrlAltK));
  EXPECT_EQ(runsOfB, 1);

  a.setShortcut(ctrlAltK);
  a.setShortcut(superJ);  // a moves away: b keeps the combination
  EXPECT_TRUE(isEnabled(b));
  EXPECT_EQ(backend.liveCount(ctrlAltK), 1);

  a.setShortcut(ctrlAltK);
  removeHandler(a);
  EXPECT_TRUE(isEnabled(b));
  EXPECT_TRUE(backend.press(ctrlAltK));
  EXPECT_EQ(runsOfB, 2);
}

TEST_F(RegistrationFaultsTest, AStreamKeepsACombinationAnotherNameClears) {
  const Name a(QStringLiteral("a")), b(QStringLiteral("b"));
  a.setShortcut(ctrlAltK);
  b.setShortcut(ctrlAltK);
  int events = 0;
  const auto stream = GlobalShortcuts::events(b, [&](EventType) { ++events; });
  // Queued work runs before a is cleared. A stream on b then keeps the combination live just as a
  // handler would.
  testing::runQueued();
  a.setShortcut(std::nullopt);
  EXPECT_TRUE(isEnabled(b));
  backend.press(ctrlAltK);
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace GlobalShortcuts
