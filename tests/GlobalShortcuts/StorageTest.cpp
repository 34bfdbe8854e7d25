// SPDX-License-Identifier: GPL-3.0-or-later
// Slots, actions, streams and registrations over a store in memory and the
// recording backend: one row per behaviour.
#include <gtest/gtest.h>

#include <QString>

#include "GlobalShortcuts/EventStream.h"
#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using testing::ShortcutModuleTest;
using testing::runQueued;
using Call = RecordingHotKeyBackend::Call;

// Code 40 with control | option; its stored form is ctrlAltKText.
const Shortcut ctrlAltK(40, CarbonModifier::control | CarbonModifier::option);
const Shortcut superJ(38, CarbonModifier::command);
const QString ctrlAltKText = QStringLiteral(R"({"carbonKeyCode":40,"carbonModifiers":6144})");

// Builds the store key for a name. keyPrefix is "GlobalShortcuts_", so key("n") is
// "GlobalShortcuts_n".
QString key(const char* rawValue) { return QLatin1String(keyPrefix) + QLatin1String(rawValue); }

// The backend calls a scenario expects, compared in order against backend.calls().
Call registration(const Shortcut& shortcut) { return {Call::Kind::register_, shortcut}; }
Call unregistration(const Shortcut& shortcut) { return {Call::Kind::unregister, shortcut}; }

// A named test body. The name becomes the test name through INSTANTIATE_TEST_SUITE_P.
struct Scenario {
  const char* name;
  void (*run)(ShortcutModuleTest& t);
};

// Each row runs against a fresh module set-up.
class StorageScenarioTest : public ShortcutModuleTest,
                            public ::testing::WithParamInterface<Scenario> {};

// Runs the row's body against this fixture, which SetUp has already wired into the module.
TEST_P(StorageScenarioTest, Behaves) { GetParam().run(*this); }

// Each row checks one behaviour. Every run starts with an empty store, an empty backend log and an
// empty changes list.
const Scenario scenarios[] = {
    {"DefaultIsStoredRegisteredAndAnnouncedOnce",
     [](ShortcutModuleTest& t) {
       // Constructing a Name with a default, over an absent key, writes the encoded default,
       // registers it once and announces the name once.
       const Name name(QStringLiteral("withDefault"), ctrlAltK);
       EXPECT_EQ(t.store.value(key("withDefault")), DefaultsValue::ofString(ctrlAltKText));
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
       EXPECT_EQ(t.changes, QStringList{QStringLiteral("withDefault")});
       // Taking the write count here lets the second construction prove it writes nothing.
       const int writes = t.store.writes;
       const Name again(QStringLiteral("withDefault"), ctrlAltK);
       EXPECT_EQ(t.store.writes, writes);
       EXPECT_EQ(t.changes.size(), 1);
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
     }},
    {"DefaultOverFalseOrAnUnreadableValueWritesNothing",
     [](ShortcutModuleTest& t) {
       // Calling MemoryDefaultsStore:: directly skips the counting override, so set-up writes
       // leave writes at 0.
       t.store.MemoryDefaultsStore::setBool(key("cleared"), false);
       t.store.MemoryDefaultsStore::setString(key("garbled"), QStringLiteral("{"));
       t.store.setValue(key("number"), DefaultsValue::ofOther());
       // A default never replaces a stored false, unreadable text or a non-string value.
       // shortcut() reads nullopt for each, and nothing is written, announced or registered.
       for (const char* rawValue : {"cleared", "garbled", "number"}) {
         const Name name(QString::fromLatin1(rawValue), ctrlAltK);
         EXPECT_EQ(name.shortcut(), std::nullopt) << rawValue;
       }
       EXPECT_EQ(t.store.writes, 0);
       EXPECT_TRUE(t.changes.isEmpty());
       EXPECT_TRUE(t.backend.calls().empty());
       EXPECT_EQ(t.store.value(key("cleared")), DefaultsValue::ofBool(false));
     }},
    {"ClearingASlotWithoutAReadableShortcutDoesNothing",
     [](ShortcutModuleTest& t) {
       // storeText writes straight into the store, so the unreadable array text is not counted or
       // announced.
       t.storeText(Name(QStringLiteral("garbled")), QStringLiteral("[40,6144]"));
       // Clearing an absent slot or an unreadable one must leave both untouched.
       setShortcut(std::nullopt, Name(QStringLiteral("empty")));
       setShortcut(std::nullopt, Name(QStringLiteral("garbled")));
       Name(QStringLiteral("empty"), ctrlAltK);  // stores its default
       // The counters are zeroed so only the clear on an already-false slot below is measured.
       t.store.writes = 0;
       t.changes.clear();
       t.store.MemoryDefaultsStore::setBool(key("empty"), false);
       setShortcut(std::nullopt, Name(QStringLiteral("empty"), ctrlAltK));
       EXPECT_EQ(t.store.writes, 0);
       EXPECT_TRUE(t.changes.isEmpty());
       // Clearing left the unreadable text as it was.
       EXPECT_EQ(t.store.value(key("garbled")).string, QStringLiteral("[40,6144]"));
     }},
    {"ClearingANameWithADefaultStoresFalseAndResetRestoresIt",
     [](ShortcutModuleTest& t) {
       // Three announcements follow: storing the default, clearing to false and reset.
       const Name name(QStringLiteral("withDefault"), ctrlAltK);
       name.setShortcut(std::nullopt);
       EXPECT_EQ(t.store.value(key("withDefault")), DefaultsValue::ofBool(false));
       EXPECT_EQ(getShortcut(name), std::nullopt);
       // The false marker still counts as a stored value; it is what keeps the default from
       // returning.
       EXPECT_TRUE(hasStoredValue(name));
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 0);
       reset(name);
       EXPECT_EQ(t.store.value(key("withDefault")), DefaultsValue::ofString(ctrlAltKText));
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
       EXPECT_EQ(t.changes.size(), 3);
     }},
    {"ClearingANameWithoutDefaultRemovesItsKey",
     [](ShortcutModuleTest& t) {
       // Without a default there is nothing to guard, so clearing removes the key instead of
       // storing false.
       const Name name(QStringLiteral("plain"));
       name.setShortcut(ctrlAltK);
       EXPECT_EQ(Shortcut::fromName(name), ctrlAltK);
       name.setShortcut(std::nullopt);
       EXPECT_FALSE(hasStoredValue(name));
       // The backend is asked to register on set and unregister on clear, once each.
       EXPECT_EQ(t.backend.calls(), (std::vector<Call>{registration(ctrlAltK), unregistration(ctrlAltK)}));
       EXPECT_EQ(t.changes.size(), 2);
     }},
    {"SavingAnotherShortcutSwapsTheHotKey",
     [](ShortcutModuleTest& t) {
       // The second save unregisters the old hot key before registering the new one, and each save
       // announces.
       const Name name(QStringLiteral("plain"));
       saveShortcut(ctrlAltK, name);
       saveShortcut(superJ, name);
       EXPECT_EQ(t.backend.calls(), (std::vector<Call>{registration(ctrlAltK), unregistration(ctrlAltK),
                                                       registration(superJ)}));
       EXPECT_EQ(t.backend.liveCount(superJ), 1);
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 0);
       EXPECT_EQ(t.changes.size(), 2);
     }},
    {"TwoNamesOnOneShortcutRunInAttachOrderBeforeTheStreams",
     [](ShortcutModuleTest& t) {
       // a and b share ctrlAltK. other has a separate hot key, so its action must not run.
       const Name a(QStringLiteral("a")), b(QStringLiteral("b")), other(QStringLiteral("other"));
       a.setShortcut(ctrlAltK);
       b.setShortcut(ctrlAltK);
       other.setShortcut(superJ);
       QStringList ran;
       // Actions are attached interleaved across names. On a press, all of a's actions run in
       // attach order, then b's, then the stream.
       onKeyDown(a, [&] { ran << "a1"; });
       onKeyDown(b, [&] { ran << "b1"; });
       onKeyDown(other, [&] { ran << "other"; });
       onKeyDown(a, [&] { ran << "a2"; });
       onKeyDown(a, [&] { ran << "a3"; });
       const auto stream = events(b, [&](EventType type) {
         ran << (type == EventType::keyDown ? "stream down" : "stream up");
       });
       // The stream's subscription is queued and takes effect only once posted events run. Without
       // this step "stream down" would be missing.
       runQueued();
       ASSERT_TRUE(t.backend.press(ctrlAltK));
       EXPECT_EQ(ran, (QStringList{"a1", "a2", "a3", "b1", "stream down"}));
       // Two names on one combination share a single registration.
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1) << "one hot key per combination";
     }},
    {"KeyUpActionsRunOnRelease",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       QStringList ran;
       onKeyDown(name, [&] { ran << "down"; });
       onKeyUp(name, [&] { ran << "up"; });
       // press() delivers only key-down actions and release() only key-up actions.
       t.backend.press(ctrlAltK);
       t.backend.release(ctrlAltK);
       EXPECT_EQ(ran, (QStringList{"down", "up"}));
     }},
    {"PausedRunsNothingAndTheHotKeyStays",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       int runs = 0;
       onKeyDown(name, [&] { ++runs; });
       // Pausing suppresses dispatch but keeps the registration; press() still reports a live hot
       // key.
       setPaused(true);
       EXPECT_TRUE(t.backend.press(ctrlAltK));
       EXPECT_EQ(runs, 0);
       EXPECT_TRUE(isEnabled(name));
       setPaused(false);
       t.backend.press(ctrlAltK);
       EXPECT_EQ(runs, 1);
     }},
    {"AnActionFirstRegistersNothingUntilAShortcutIsStored",
     [](ShortcutModuleTest& t) {
       // Attaching an action before any shortcut is stored registers nothing. The later save
       // registers it.
       const Name name(QStringLiteral("openTray"));
       int runs = 0;
       onKeyDown(name, [&] { ++runs; });
       EXPECT_TRUE(t.backend.calls().empty());
       EXPECT_FALSE(isEnabled(name));
       saveShortcut(ctrlAltK, name);
       EXPECT_TRUE(isEnabled(name));
       t.backend.press(ctrlAltK);
       EXPECT_EQ(runs, 1);
     }},
    {"AStoredShortcutIsRegisteredWhenTheActionIsAttached",
     [](ShortcutModuleTest& t) {
       // Writing the store directly registers nothing. Attaching an action is what reads the
       // stored value and registers it.
       t.storeText(Name(QStringLiteral("openTray")), ctrlAltKText);
       EXPECT_TRUE(t.backend.calls().empty());
       onKeyDown(Name(QStringLiteral("openTray")), [] {});
       EXPECT_EQ(t.backend.calls(), std::vector<Call>{registration(ctrlAltK)});
     }},
    {"DispatchFollowsTheStoredValueOfEveryPress",
     [](ShortcutModuleTest& t) {
       // On each press the module reads the stored value and runs actions whose stored shortcut
       // equals the pressed one, so the old hot key no longer matches.
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       int runs = 0;
       onKeyDown(name, [&] { ++runs; });
       t.storeText(name, superJ.encoded());  // edited behind the module's back
       t.backend.press(ctrlAltK);
       EXPECT_EQ(runs, 0);
       // handleKeyDown dispatches a shortcut directly, without the backend, and finds the name by
       // its new stored value.
       handleKeyDown(superJ);
       EXPECT_EQ(runs, 1);
     }},
    {"ResetAllKeepsFalseAndUnreadableValues",
     [](ShortcutModuleTest& t) {
       // r1 was set by hand; r2 stored its default on construction. resetAll removes both readable
       // slots.
       Name(QStringLiteral("r1")).setShortcut(ctrlAltK);
       Name(QStringLiteral("r2"), superJ);
       t.store.MemoryDefaultsStore::setBool(key("cleared"), false);
       t.store.MemoryDefaultsStore::setString(key("garbled"), QStringLiteral("{\"carbonKeyCode\":1}"));
       t.store.setValue(key("array"), DefaultsValue::ofOther());
       t.store.MemoryDefaultsStore::setString(QStringLiteral("unrelated"), ctrlAltKText);
       // Earlier announcements are dropped so only resetAll's count. They are sorted because this
       // scenario does not fix their order.
       t.changes.clear();
       resetAll();
       EXPECT_TRUE(t.store.value(key("r1")).isAbsent());
       EXPECT_TRUE(t.store.value(key("r2")).isAbsent());
       // A stored false, unreadable text, a non-string value and a key without the prefix all
       // survive resetAll.
       EXPECT_EQ(t.store.value(key("cleared")), DefaultsValue::ofBool(false));
       EXPECT_EQ(t.store.value(key("garbled")).kind, DefaultsValue::Kind::string);
       EXPECT_EQ(t.store.value(key("array")).kind, DefaultsValue::Kind::other);
       EXPECT_FALSE(t.store.value(QStringLiteral("unrelated")).isAbsent());
       t.changes.sort();
       EXPECT_EQ(t.changes, (QStringList{"r1", "r2"}));
       EXPECT_EQ(t.backend.liveCount(ctrlAltK) + t.backend.liveCount(superJ), 0);
     }},
    {"OnlyAStringHoldingTheJsonObjectReads",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       const QString slot = key("n");
       // Only a string value whose text decodes counts as a shortcut; 40.0 passes as a whole
       // number.
       t.store.setValue(slot, DefaultsValue::ofString(ctrlAltKText));
       EXPECT_EQ(getShortcut(name), ctrlAltK);
       t.store.setValue(slot, DefaultsValue::ofString(QStringLiteral(R"({"carbonKeyCode":40.0,"carbonModifiers":6144})")));
       EXPECT_EQ(getShortcut(name), ctrlAltK);
       for (const DefaultsValue& value :
            {DefaultsValue::ofBool(false), DefaultsValue::ofBool(true), DefaultsValue::ofOther(),
             DefaultsValue::ofString(QStringLiteral("40")), DefaultsValue::ofString({}),
             DefaultsValue::ofString(QStringLiteral(R"({"carbonKeyCode":40.5,"carbonModifiers":6144})")),
             DefaultsValue()}) {
         t.store.setValue(slot, value);
         EXPECT_EQ(getShortcut(name), std::nullopt) << value.string.toStdString();
         // hasStoredValue is true for any present value, readable or not, and false only when the
         // key is absent.
         EXPECT_EQ(hasStoredValue(name), !value.isAbsent());
       }
     }},
    {"StoredNamesAreEveryPrefixedKey",
     [](ShortcutModuleTest& t) {
       // Every key starting with the prefix names a slot, whatever its value. "GlobalShortcutsX"
       // lacks the underscore, so it is left out.
       t.store.MemoryDefaultsStore::setBool(key("a"), false);
       t.store.setValue(key("b"), DefaultsValue::ofOther());
       t.store.MemoryDefaultsStore::setString(QStringLiteral("GlobalShortcutsX"), ctrlAltKText);
       std::vector<Name> names = storedNames();
       std::ranges::sort(names, {}, &Name::rawValue);
       ASSERT_EQ(names.size(), 2u);
       EXPECT_EQ(names[0], Name(QStringLiteral("a")));
       EXPECT_EQ(names[1], Name(QStringLiteral("b")));
       // Names read back from the store carry no default.
       EXPECT_EQ(names[1].defaultShortcut(), std::nullopt);
       // Name equality compares rawValue only; the default is ignored.
       EXPECT_EQ(Name(QStringLiteral("a"), superJ), Name(QStringLiteral("a")));
     }},
    {"APressBeforeTheQueuedStreamAddIsNotDelivered",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       std::vector<EventType> received, releases;
       // Subscribing is queued, so this press reaches neither stream.
       const auto all = events(name, [&](EventType type) { received.push_back(type); });
       // The keyUp-filtered stream receives only releases.
       const auto upOnly = events(EventType::keyUp, name, [&](EventType type) { releases.push_back(type); });
       t.backend.press(ctrlAltK);
       EXPECT_TRUE(received.empty());
       runQueued();
       t.backend.press(ctrlAltK);
       t.backend.release(ctrlAltK);
       EXPECT_EQ(received, (std::vector<EventType>{EventType::keyDown, EventType::keyUp}));
       EXPECT_EQ(releases, std::vector<EventType>{EventType::keyUp});
     }},
    {"ADestroyedStreamReceivesNothingAndTheLastOneUnregisters",
     [](ShortcutModuleTest& t) {
       // The shortcut is stored behind the module's back. The streams register it once runQueued
       // applies their subscriptions.
       const Name name(QStringLiteral("n"));
       t.storeText(name, ctrlAltKText);
       int first = 0, second = 0;
       auto one = events(name, [&](EventType) { ++first; });
       auto two = events(name, [&](EventType) { ++second; });
       runQueued();
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
       // Destroying a stream stops delivery at once. Its unsubscription, and any unregistration,
       // waits on the event queue.
       one.reset();
       t.backend.press(ctrlAltK);  // before the queued removal has run
       EXPECT_EQ(first, 0);
       EXPECT_EQ(second, 1);
       runQueued();
       // One stream is left, so the hot key stays.
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
       two.reset();
       runQueued();
       // Only after the last stream's queued removal does the hot key go, and the name reports
       // disabled.
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 0);
       EXPECT_FALSE(isEnabled(name));
     }},
    {"RemovingActionsKeepsAHotKeyAStreamStillUses",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       onKeyDown(name, [] {});
       const auto stream = events(name, [](EventType) {});
       runQueued();
       // Removing actions does not unregister a combination a stream still listens on.
       removeHandler(name);
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
       removeAllHandlers();
       EXPECT_EQ(t.backend.liveCount(ctrlAltK), 1);
     }},
    {"RemovingAllActionsTakesEachHotKeyBackOnce",
     [](ShortcutModuleTest& t) {
       const Name a(QStringLiteral("a")), b(QStringLiteral("b"));
       a.setShortcut(ctrlAltK);
       b.setShortcut(ctrlAltK);
       onKeyDown(a, [] {});
       onKeyUp(b, [] {});
       // Registration calls are cleared so only removeAllHandlers' calls are compared.
       t.backend.clearCalls();
       removeAllHandlers();
       // The shared combination is unregistered exactly once, and press() then reports no hot key.
       EXPECT_EQ(t.backend.calls(), std::vector<Call>{unregistration(ctrlAltK)});
       EXPECT_FALSE(t.backend.press(ctrlAltK));
     }},
    {"DisablingTakesTheHotKeyBackAndEnablingRestoresIt",
     [](ShortcutModuleTest& t) {
       const Name a(QStringLiteral("a")), b(QStringLiteral("b")), none(QStringLiteral("none"));
       a.setShortcut(ctrlAltK);
       b.setShortcut(superJ);
       int runs = 0;
       onKeyDown(a, [&] { ++runs; });
       // none has no shortcut, and disabling or enabling it is accepted. Disabling keeps the
       // stored shortcut.
       disable(a, b, none);
       EXPECT_FALSE(isEnabled(a));
       EXPECT_FALSE(isEnabled(b));
       EXPECT_EQ(a.shortcut(), ctrlAltK);
       // Enabling registers again, and the earlier action fires without being reattached.
       enable({a, b, none});
       EXPECT_TRUE(isEnabled(a));
       EXPECT_TRUE(isEnabled(b));
       t.backend.press(ctrlAltK);
       EXPECT_EQ(runs, 1);
     }},
    {"TheGlobalSwitchAsksTheBackendOnlyOnAChange",
     [](ShortcutModuleTest& t) {
       const Name name(QStringLiteral("n"));
       name.setShortcut(ctrlAltK);
       t.backend.clearCalls();
       // The switch is already on, so this call asks the backend nothing.
       setEnabled(true);
       EXPECT_TRUE(t.backend.calls().empty());
       setEnabled(false);
       EXPECT_FALSE(isEnabled(name));
       // Only real changes reach the backend: false once, then true, for two updateEventHandler
       // calls.
       setEnabled(false);
       setEnabled(true);
       EXPECT_TRUE(isEnabled(name));
       const Call update{Call::Kind::updateEventHandler, std::nullopt};
       EXPECT_EQ(t.backend.calls(), (std::vector<Call>{update, update}));
     }},
};

// Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Slots, StorageScenarioTest, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// Announcements carry the name whose slot changed; enabling and attaching announce
// nothing.
TEST_F(ShortcutModuleTest, ChangesAreAnnouncedOnlyForWritesOfReadableShortcuts) {
  // Attaching, enabling and disabling announce nothing.
  const Name name(QStringLiteral("n"));
  onKeyDown(name, [] {});
  enable(name);
  disable(name);
  EXPECT_TRUE(changes.isEmpty());
  name.setShortcut(ctrlAltK);
  // The second clear finds no stored value and announces nothing. Here reset, on a name without a
  // default, announces nothing either, leaving two announcements.
  name.setShortcut(std::nullopt);
  name.setShortcut(std::nullopt);
  reset(name);
  EXPECT_EQ(changes, (QStringList{"n", "n"}));
  EXPECT_STREQ(shortcutByNameDidChangeNotification, "GlobalShortcuts_shortcutByNameDidChange");
  EXPECT_STREQ(recorderActiveStatusDidChangeNotification,
               "GlobalShortcuts_recorderActiveStatusDidChange");
  EXPECT_STREQ(shortcutByNameDidChangeNameKey, "name");
  EXPECT_STREQ(recorderActiveStatusDidChangeIsActiveKey, "isActive");
  EXPECT_EQ(QString::fromLatin1(keyPrefix) + QStringLiteral("openTray"),
            QStringLiteral("GlobalShortcuts_openTray"));
}

}  // namespace
}  // namespace GlobalShortcuts
