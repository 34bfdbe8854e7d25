// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key layer over an X server simulated in memory: which grabs it asks
// for, the modes, matching of grabbed presses and releases, and menu mode through
// this program's own key events.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <utility>

#include "GlobalShortcuts/FormAnswerer.h"
#include "GlobalShortcuts/HotKeyLayer.h"
#include "GlobalShortcuts/KeyCodeMap.h"
#include "GlobalShortcuts/LocalEventMonitor.h"
#include "GlobalShortcuts/ModifierKeys.h"
#include "GlobalShortcuts/SystemShortcuts.h"
#include "GlobalShortcuts/XcbKeyGrabber.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Grab = std::pair<std::uint8_t, std::uint16_t>;

// These are the X state bits the tests grab and press with. numLock is only the default here:
// FakeKeyGrabber::numLockBit can be changed to model a server that puts Num Lock on another bit.
constexpr std::uint16_t numLock = 0x10, capsLock = 0x2, ctrlAlt = 0x4 | 0x8;
// The X keycodes that registering ctrlAltK and ctrlAltJ grab, as the expected grab sets below
// show.
constexpr std::uint8_t kKeycode = 45, jKeycode = 44;

// An X server in memory: grabs of this client, grabs other clients hold, and the
// mapping, with evdev keycodes.
class FakeKeyGrabber : public KeyGrabber {
 public:
  // Always connected. The disconnected case uses the real XcbKeyGrabber instead.
  bool connected() const override { return true; }
  // Maps a carbon code through KeyCodeMap. A code listed in `unmapped` reports no keycode, which
  // models a server whose keymap lacks that key.
  std::optional<std::uint8_t> keycode(std::int64_t keyCode) const override {
    const auto key = KeyCodeMap::xKeycode(keyCode);
    if (!key || unmapped.contains(keyCode)) return std::nullopt;
    return static_cast<std::uint8_t>(*key);
  }
  std::uint16_t numLockMask() const override { return numLockBit; }
  // Each call counts as a request, including refused ones. A pair in heldElsewhere returns
  // badAccess and is not recorded; any other pair joins grabs, and a repeated grab collapses in
  // the set.
  int grab(std::uint8_t keycode, std::uint16_t modifiers) override {
    ++requests;
    if (heldElsewhere.contains({keycode, modifiers})) return badAccess;
    grabs.insert({keycode, modifiers});
    return 0;
  }
  void ungrab(std::uint8_t keycode, std::uint16_t modifiers) override {
    ++requests;
    grabs.erase({keycode, modifiers});
  }
  // A form conflicts on its (keycode, variant) pair alone. The hot key's modifiers are only
  // carried along, so a test can tell which hot key each form grab serves.
  int grabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) override {
    ++requests;
    if (heldElsewhere.contains({keycode, variant})) return badAccess;
    formGrabs.insert({keycode, variant, modifiers});
    return 0;
  }
  void ungrabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) override {
    ++requests;
    formGrabs.erase({keycode, variant, modifiers});
  }
  // The layer installs its callbacks here. press, release and tests calling
  // handlers.keymapChanged() invoke them synchronously, so the layer has reacted before the call
  // returns.
  void setHandlers(Handlers newHandlers) override { handlers = std::move(newHandlers); }

  void press(std::uint8_t keycode, std::uint16_t state) { handlers.keyPress(keycode, state); }
  void release(std::uint8_t keycode, std::uint16_t state) { handlers.keyRelease(keycode, state); }

  std::uint16_t numLockBit = numLock;
  std::set<std::int64_t> unmapped;
  std::set<Grab> grabs;
  std::set<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>> formGrabs;
  std::set<Grab> heldElsewhere;
  // Counts every grab, ungrab and form call. A test can then prove the layer never asked the
  // server at all.
  int requests = 0;
  Handlers handlers;
};

// 0x1800 are the carbon modifiers the error lines describe as Ctrl+Alt; 40 and 38 are K and J.
const Shortcut ctrlAltK = Shortcut::decoded(40, 0x1800);
const Shortcut ctrlAltJ = Shortcut::decoded(38, 0x1800);

// Returns the four grabs a hot key needs to fire whatever the Caps Lock and Num Lock state. For
// example, lockVariants(45, 0xC) gives {45,0xC}, {45,0xE}, {45,0x1C} and {45,0x1E}.
std::set<Grab> lockVariants(std::uint8_t keycode, std::uint16_t modifiers,
                            std::uint16_t numLockBit = numLock) {
  return {{keycode, modifiers},
          {keycode, static_cast<std::uint16_t>(modifiers | capsLock)},
          {keycode, static_cast<std::uint16_t>(modifiers | numLockBit)},
          {keycode, static_cast<std::uint16_t>(modifiers | numLockBit | capsLock)}};
}

class HotKeyLayerTest : public testing::ShortcutModuleTest {
 public:
  // The base setup runs first. The layer is then made the hot-key backend, so module functions
  // such as setEnabled, setPaused and isSystemShortcut reach this layer.
  void SetUp() override {
    ShortcutModuleTest::SetUp();
    setHotKeyBackend(layer);
  }

  // Each callback appends a tagged line to events, so tests check both the order and the number of
  // down, up and dropped calls. A dropped line carries the status code.
  HotKeyCallbacks recording(const char* tag) {
    return {[this, tag](const Shortcut&) { events.push_back(std::string("down ") + tag); },
            [this, tag](const Shortcut&) { events.push_back(std::string("up ") + tag); },
            [this, tag](const Shortcut&, RegistrationStatus status) {
              events.push_back(std::string("dropped ") + tag + " " + std::to_string(status.code));
            }};
  }

  // grabber is declared before layer, so it is constructed before the layer is built from it and
  // destroyed after it.
  FakeKeyGrabber grabber;
  HotKeyLayer layer{grabber};
  std::vector<std::string> events;
};

TEST_F(HotKeyLayerTest, GrabsEveryLockVariantAndCountsIdsFromOne) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));

  // The Num Lock bit is the server's, not a fixed Mod2.
  grabber.numLockBit = 0x20;
  // The new bit applies only to grabs made after the change. K keeps its Mod2-based grabs, as the
  // merged expectation shows.
  ASSERT_TRUE(layer.register_(ctrlAltJ, recording("j")).ok());
  EXPECT_EQ(layer.hotKeys(), (std::vector<HotKeyLayer::HotKeyState>{{1, ctrlAltK, true},
                                                                    {2, ctrlAltJ, true}}));
  std::set<Grab> both = lockVariants(kKeycode, ctrlAlt);
  both.merge(lockVariants(jKeycode, ctrlAlt, 0x20));
  EXPECT_EQ(grabber.grabs, both);

  // Unregistering K removes its four grabs only; J's grabs made with 0x20 stay.
  layer.unregister(ctrlAltK);
  EXPECT_EQ(grabber.grabs, lockVariants(jKeycode, ctrlAlt, 0x20));
}

// Every shortcut here has no X keycode, a modifier bit the layer cannot grab, or a modifier key as
// its key. Each is refused with notGrabbable before any server request, so requests stays 0.
TEST_F(HotKeyLayerTest, RefusesWithoutAskingTheServerWhatNoKeyOrModifierCanMake) {
  grabber.unmapped.insert(0);
  const std::vector<Shortcut> refused{
      Shortcut::decoded(63, 0x1000),         // Function key: no X keycode
      Shortcut::decoded(71, 0x1000),         // keypad Clear
      Shortcut::decoded(-1, 0x1000),         // hand-edited codes
      Shortcut::decoded(70000, 0x1000),
      Shortcut::decoded(0, 0x1000),          // a key this server does not map
      Shortcut::decoded(40, 0x20000 | 0x1000),  // Function bit
      Shortcut::decoded(40, 0x1800 | 0x2000),   // a bit outside the five
      Shortcut::decoded(40, -1),
      Shortcut::decoded(58, 0x1000),         // the Alt key itself, as Ctrl+Alt once stored
      Shortcut::decoded(57, 0x1000),         // Caps Lock
  };
  // Each refusal prints one error line with the shortcut's description and code -1, so stdout is
  // captured per case.
  for (const Shortcut& shortcut : refused) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(layer.register_(shortcut, recording("x")).code, RegistrationStatus::notGrabbable)
        << shortcut.carbonKeyCode << " " << shortcut.carbonModifiers;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error registering hotkey " + shortcut.description().toStdString() + ": -1\n");
  }
  EXPECT_EQ(grabber.requests, 0);
  EXPECT_THAT(layer.hotKeys(), IsEmpty());
  // The ids of refused attempts are not handed out again.
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  // Each of the 10 refused attempts used an id, so K's id is 11.
  EXPECT_EQ(layer.hotKeys().front().id, refused.size() + 1);
}

// Only K's Num Lock variant is held elsewhere. The variants grabbed before the conflict are
// ungrabbed again, grabs ends empty, and the error line shows badAccess as 10.
TEST_F(HotKeyLayerTest, AGrabAnotherClientHoldsTakesBackTheVariantsAlreadyGrabbed) {
  grabber.heldElsewhere.insert({kKeycode, ctrlAlt | numLock});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(layer.register_(ctrlAltK, recording("k")).code, KeyGrabber::badAccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error registering hotkey Ctrl+Alt+K: 10\n");
  EXPECT_THAT(grabber.grabs, IsEmpty());
  EXPECT_THAT(layer.hotKeys(), IsEmpty());
}

// Leaving live mode ungrabs everything but keeps each hot key, marked inactive, together with its
// id. A hot key registered meanwhile is stored without a grab. Returning to live mode grabs them
// again.
TEST_F(HotKeyLayerTest, SuspendsOutsideLiveModeAndTakesHotKeysUpAgainWithTheirIds) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  setEnabled(false);
  EXPECT_THAT(grabber.grabs, IsEmpty());
  // Registered while disabled: kept, but nothing is grabbed until live mode returns.
  ASSERT_TRUE(layer.register_(ctrlAltJ, recording("j")).ok());
  EXPECT_THAT(grabber.grabs, IsEmpty());
  EXPECT_EQ(layer.hotKeys(), (std::vector<HotKeyLayer::HotKeyState>{{1, ctrlAltK, false},
                                                                    {2, ctrlAltJ, false}}));
  // The in-memory server still delivers the press, so the layer itself has to ignore presses while
  // disabled.
  grabber.press(kKeycode, ctrlAlt);
  EXPECT_THAT(events, IsEmpty());

  // Another program took Ctrl+Alt+J meanwhile: that hot key is dropped and said so.
  grabber.heldElsewhere.insert({jKeycode, ctrlAlt});
  ::testing::internal::CaptureStdout();
  // On re-enabling, a grab another client took meanwhile drops that hot key. Its error line and
  // dropped callback fire, while K keeps id 1.
  setEnabled(true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error registering hotkey Ctrl+Alt+J: 10\n");
  EXPECT_EQ(layer.hotKeys(), (std::vector<HotKeyLayer::HotKeyState>{{1, ctrlAltK, true}}));
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));
  EXPECT_THAT(events, ElementsAre("dropped j 10"));
}

// This goes through the module API: the encoded shortcut is stored under a name and a key-down
// handler registered. After the drop on re-enabling, the name is no longer enabled and is marked
// as a failed registration.
TEST_F(HotKeyLayerTest, ADroppedHotKeyIsNoLongerEnabledForItsName) {
  const Name name(QStringLiteral("openTray"));
  storeText(name, ctrlAltK.encoded());
  onKeyDown(name, [] {});
  ASSERT_TRUE(isEnabled(name));
  setEnabled(false);
  grabber.heldElsewhere.insert({kKeycode, ctrlAlt});
  ::testing::internal::CaptureStdout();
  setEnabled(true);
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(isEnabled(name));
  EXPECT_TRUE(registrationFailed(name));
}

// A press matches whatever lock bits it carries, and repeated presses while held give a single
// down. The release matches by keycode alone, whatever its state. J's release is ignored, and a
// second K release gives no second up.
TEST_F(HotKeyLayerTest, APressRunsOnceWhateverTheLocksAndTheReleaseMatchesByKey) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  grabber.press(kKeycode, ctrlAlt | numLock | capsLock);
  // Held: the key repeats as presses.
  grabber.press(kKeycode, ctrlAlt | numLock | capsLock);
  grabber.press(kKeycode, ctrlAlt);
  // Another key's release, then K's, after Ctrl and Alt went up first.
  grabber.release(jKeycode, 0);
  grabber.release(kKeycode, numLock);
  grabber.release(kKeycode, 0);
  EXPECT_THAT(events, ElementsAre("down k", "up k"));
}

// Apart from lock bits, the modifiers must be exactly the hot key's: extra Shift, Super alone,
// Ctrl alone or another key fire nothing. A release with no matching down gives no up.
TEST_F(HotKeyLayerTest, IgnoresPressesWithOtherModifiers) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  grabber.press(kKeycode, ctrlAlt | 0x1);   // Shift too
  grabber.press(kKeycode, 0x40);            // Super
  grabber.press(kKeycode, 0x4);             // Ctrl alone
  grabber.press(jKeycode, ctrlAlt);
  grabber.release(kKeycode, 0);
  EXPECT_THAT(events, IsEmpty());
}

// While paused, a grabbed press does not fire the hot key. It becomes a Qt key event whose native
// scan code is the X keycode and whose native modifiers are the full X state, locks included.
TEST_F(HotKeyLayerTest, WhileARecorderRecordsAGrabbedPressGoesToTheFocusedWidget) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  std::vector<std::pair<quint32, quint32>> seen;
  // The monitor records the event and swallows it, so no widget acts on it during the test.
  LocalEventMonitor monitor({QEvent::KeyPress}, [&](QObject*, QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    seen.emplace_back(key->nativeScanCode(), key->nativeModifiers());
    return LocalEventMonitor::Verdict::swallow;
  });
  monitor.start();
  setPaused(true);
  grabber.press(kKeycode, ctrlAlt | numLock);
  grabber.release(kKeycode, 0);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(seen, ElementsAre(std::pair<quint32, quint32>{kKeycode, ctrlAlt | numLock}));
  // The grab stays for when recording ends.
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));
}

// A keymap change ungrabs and grabs again with the server's current Num Lock bit. The hot key
// keeps id 1.
TEST_F(HotKeyLayerTest, AKeyboardChangeGrabsAgainWithTheNewNumLockBit) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  grabber.numLockBit = 0x20;
  grabber.handlers.keymapChanged();
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt, 0x20));
  EXPECT_EQ(layer.hotKeys().front().id, 1u);
}

// A keymap whose Alt key is a layout switch while Control is held, as X shows it:
// Ctrl+Alt+K comes as Ctrl+K (or Alt+K, Alt pressed first).
class LayoutSwitchTest : public HotKeyLayerTest {
 public:
  // The us,ru layouts with the Ctrl+Alt toggle are set after the base setup, before any test body
  // registers, so the layer's first registration already sees them.
  void SetUp() override {
    HotKeyLayerTest::SetUp();
    layout.setLayouts(QStringLiteral("us,ru"), {}, 0, QStringLiteral("grp:ctrl_alt_toggle"));
  }
  // X keycodes of the Control and Alt keys pressed by position, and the state bits each one sets.
  static constexpr std::uint32_t ctrlKey = 37, altKey = 64;
  static constexpr std::uint16_t ctrl = 0x4, alt = 0x8;
};

// Besides the four ordinary grabs, the layer grabs the lock variants of Ctrl+K and Alt+K as forms,
// which makes eight. Each form is tagged with the hot key's ctrlAlt modifiers, and unregistering
// removes both kinds.
TEST_F(LayoutSwitchTest, TheSwallowedFormsAreGrabbedForTheGrabberToAnswer) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));
  std::set<Grab> variants = lockVariants(kKeycode, ctrl);
  variants.merge(lockVariants(kKeycode, alt));
  std::set<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>> forms;
  for (const auto& [keycode, variant] : variants) forms.insert({keycode, variant, ctrlAlt});
  EXPECT_EQ(grabber.formGrabs, forms);
  // The grabber reports a kept press with the hot key's modifiers.
  grabber.press(kKeycode, ctrlAlt | numLock);
  grabber.release(kKeycode, 0);
  EXPECT_THAT(events, ElementsAre("down k", "up k"));
  layer.unregister(ctrlAltK);
  EXPECT_THAT(grabber.grabs, IsEmpty());
  EXPECT_THAT(grabber.formGrabs, IsEmpty());
}

// What the grabber's answerer decides for a press a form's grab caught.
TEST_F(LayoutSwitchTest, ASwallowedFormIsTheHotKeyOnlyWhileItsModifierKeysAreHeld) {
  // These are the same eight forms the layer grabs for Ctrl+Alt+K.
  std::vector<GrabbedForm> forms;
  for (const std::uint16_t form : {ctrl, alt}) {
    for (const auto& [keycode, variant] : lockVariants(kKeycode, form))
      forms.push_back({keycode, variant, ctrlAlt});
  }
  // For each X keycode, modifiersOfKeys gives the modifier bits that key alone contributes.
  // keptPressState uses this to tell which modifier keys are really held.
  FormAnswerer::ModifierKeys modifierKeys{};
  for (std::uint32_t key = 0; key < modifierKeys.size(); ++key)
    modifierKeys[key] = modifiersOfKeys(std::span<const std::uint32_t>(&key, 1));
  // down lists the keys held in order, and the last one is the pressed key. state is the X state
  // the press arrived with. kept is the state reported to the layer, or none to let the press
  // pass.
  const struct {
    const char* what;
    std::vector<std::uint32_t> down;
    std::uint16_t state;
    std::optional<std::uint16_t> kept;
  } cases[] = {
      {"Ctrl, then Alt, then K", {ctrlKey, altKey, kKeycode}, ctrl, ctrlAlt},
      {"Alt, then Ctrl, then K, Num Lock on", {ctrlKey, altKey, kKeycode}, alt | numLock,
       ctrlAlt | numLock},
      {"Ctrl+K", {ctrlKey, kKeycode}, ctrl, std::nullopt},
      {"Alt+K, Caps Lock on", {altKey, kKeycode}, alt | capsLock, std::nullopt},
      {"Ctrl+Alt+Shift+K", {ctrlKey, altKey, 50, kKeycode}, ctrl | 0x1, std::nullopt},
      {"Ctrl, then Alt, then J", {ctrlKey, altKey, jKeycode}, ctrl, std::nullopt},
  };
  // A press is kept only when it matches a form and exactly the hot key's modifier keys are held.
  // It is then reported as the hot key's modifiers plus the press's lock bits, so ctrl|numLock
  // after Ctrl and Alt gives ctrlAlt|numLock.
  for (const auto& c : cases) {
    const std::uint8_t pressed = static_cast<std::uint8_t>(c.down.back());
    EXPECT_EQ(keptPressState(forms, pressed, c.state, c.down, modifierKeys), c.kept) << c.what;
  }
}

// Ctrl+Menu is grabbable under plain us. After menu_toggle the Menu key switches layouts, so the
// keymap change drops the hot key with -1 and its dropped callback. isFree still reports it as not
// free.
TEST_F(LayoutSwitchTest, AKeyThatBecomesAModifierIsDroppedAtTheKeyboardChange) {
  const Shortcut ctrlMenu = Shortcut::decoded(110, 0x1000);
  layout.setLayouts(QStringLiteral("us"));
  ASSERT_TRUE(layer.register_(ctrlMenu, recording("menu")).ok());
  layout.setLayouts(QStringLiteral("us"), {}, 0, QStringLiteral("grp:menu_toggle"));
  ::testing::internal::CaptureStdout();
  grabber.handlers.keymapChanged();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error registering hotkey " + ctrlMenu.description().toStdString() + ": -1\n");
  EXPECT_THAT(events, ElementsAre("dropped menu -1"));
  EXPECT_THAT(grabber.grabs, IsEmpty());
  EXPECT_FALSE(layer.isFree(ctrlMenu));
}

class MenuModeTest : public HotKeyLayerTest {
 public:
  // The menu is popped up and events processed before the test body, so the layer is already in
  // menu mode and has released its grabs.
  void SetUp() override {
    HotKeyLayerTest::SetUp();
    installMenuTrackingObservers();
    // Installed before the layer's monitor, so it runs after it (Qt runs the
    // latest application filter first) and sees only what the layer lets through.
    menuWatch.start();
    menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("First"));
    menu->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
  }
  // The menu is destroyed and its closing processed before the base teardown, while this layer is
  // still the backend.
  void TearDown() override {
    menu.reset();
    QCoreApplication::processEvents();
    HotKeyLayerTest::TearDown();
  }

  // Sends a key event to the open menu as Qt on X11 makes it; true when the menu
  // received it.
  bool send(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 keycode,
            quint32 state, bool autoRepeat = false) {
    QKeyEvent event(type, qtKey, modifiers, keycode, 0, state, QString(), autoRepeat);
    menuSaw = false;
    QCoreApplication::sendEvent(menu.get(), &event);
    return menuSaw;
  }

  std::unique_ptr<QMenu> menu;
  bool menuSaw = false;
  // The watch passes every event through; it only records whether the receiver was the menu.
  LocalEventMonitor menuWatch{{QEvent::KeyPress, QEvent::KeyRelease}, [this](QObject* receiver, QEvent*) {
                                if (receiver == menu.get()) menuSaw = true;
                                return LocalEventMonitor::Verdict::pass;
                              }};
};

// While the menu is open nothing is grabbed, so matching uses the program's own key events, with
// Caps Lock ignored as with grabs. The press, its auto-repeat and the release are all kept from
// the menu and give one down and one up, while Down still reaches the menu.
TEST_F(MenuModeTest, MatchesTheProgramsOwnKeyEventsWithLocksOnAndKeepsThemFromTheMenu) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  ASSERT_TRUE(isMenuOpen());
  EXPECT_THAT(grabber.grabs, IsEmpty());
  const auto ctrlAltMods = Qt::ControlModifier | Qt::AltModifier;
  EXPECT_FALSE(send(QEvent::KeyPress, Qt::Key_K, ctrlAltMods, kKeycode, ctrlAlt | capsLock));
  EXPECT_FALSE(send(QEvent::KeyPress, Qt::Key_K, ctrlAltMods, kKeycode, ctrlAlt | capsLock, true));
  EXPECT_FALSE(send(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, kKeycode, 0));
  EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 116, 0));
  EXPECT_THAT(events, ElementsAre("down k", "up k"));
}

// A bare Alt press is kept from the menu while a registered hot key includes Alt. Once only a hot
// key with 0x1100 is registered, Alt reaches the menu again.
TEST_F(MenuModeTest, KeepsABareAltFromTheMenuOnlyWhileAHotKeyUsesIt) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  EXPECT_FALSE(send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 64, 0));
  EXPECT_TRUE(menu->isVisible());
  layer.unregister(ctrlAltK);
  ASSERT_TRUE(layer.register_(Shortcut::decoded(40, 0x1100), recording("super")).ok());
  EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 64, 0));
}

// Closing the menu restores live mode, and with it the grabs.
TEST_F(MenuModeTest, LiveModeReturnsWhenTheMenuCloses) {
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  menu->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(isMenuOpen());
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));
}

// A listed bare F12 is not reported, while the listed Ctrl+Alt+T is. An unlisted, unheld
// Ctrl+Alt+K is not reported.
TEST_F(HotKeyLayerTest, SystemShortcutsAreTheListedOnesAndThoseAnotherProgramHolds) {
  EXPECT_THAT(systemShortcuts(), IsEmpty());
  const Shortcut f12 = Shortcut::decoded(111, 0);
  const Shortcut ctrlAltT = Shortcut::decoded(17, 0x1800);
  setSystemShortcuts({f12, ctrlAltT});
  EXPECT_FALSE(isSystemShortcut(f12));
  EXPECT_TRUE(isSystemShortcut(ctrlAltT));
  EXPECT_FALSE(isSystemShortcut(ctrlAltK));
  setSystemShortcuts({});

  // Another program holds only the Num Lock variant: the test grab finds it and
  // leaves nothing grabbed behind.
  grabber.heldElsewhere.insert({kKeycode, ctrlAlt | numLock});
  // The test grab fails on the Num Lock variant alone and undoes the variants it did take.
  EXPECT_TRUE(isSystemShortcut(ctrlAltK));
  EXPECT_THAT(grabber.grabs, IsEmpty());
  grabber.heldElsewhere.clear();

  // The layer's own grab is no conflict, and the test leaves it in place.
  ASSERT_TRUE(layer.register_(ctrlAltK, recording("k")).ok());
  EXPECT_FALSE(isSystemShortcut(ctrlAltK));
  EXPECT_EQ(grabber.grabs, lockVariants(kKeycode, ctrlAlt));
  // F12 alone is never one, whoever holds it; with a modifier it is tested.
  grabber.heldElsewhere.insert({{96, 0}, {96, 0x4}});
  EXPECT_FALSE(isSystemShortcut(f12));
  EXPECT_TRUE(isSystemShortcut(Shortcut::decoded(111, 0x1000)));
}

TEST_F(HotKeyLayerTest, WithoutADisplayEveryRegistrationFailsWithTheErrorLine) {
  // No X server answers on display :65000, so the real grabber stays disconnected.
  XcbKeyGrabber disconnected(":65000");
  ASSERT_FALSE(disconnected.connected());
  HotKeyLayer offline(disconnected);
  ::testing::internal::CaptureStdout();
  // Every registration fails with notGrabbable and the -1 error line. isHeldElsewhere reports no
  // conflict, and updateEventHandler leaves no hot key behind.
  EXPECT_EQ(offline.register_(ctrlAltK, recording("k")).code, RegistrationStatus::notGrabbable);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error registering hotkey Ctrl+Alt+K: -1\n");
  EXPECT_FALSE(offline.isHeldElsewhere(ctrlAltK));
  offline.updateEventHandler();
  EXPECT_THAT(offline.hotKeys(), IsEmpty());
}

}  // namespace
}  // namespace GlobalShortcuts
