// SPDX-License-Identifier: GPL-3.0-or-later
// The hot keys and the recorder on a real X server: shortcut-probe runs the
// module's X11 layer in a window, xdotool types as a user would, grab-holder plays
// another program holding a combination. Screenshots go to the build tree.
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <thread>

#include "support/X11Session.h"

namespace GlobalShortcuts::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// 6144 is 0x1800, the Ctrl+Alt modifiers; 40 is K.
const std::string storedCtrlAltK = R"({"carbonKeyCode":40,"carbonModifiers":6144})";
// Ctrl+Alt+M: pressed after a step, its DOWN tells that every earlier key event
// has been handled.
const std::string markerCtrlAltM = R"({"carbonKeyCode":46,"carbonModifiers":6144})";

// Filled from the probe's FIELD line: the field's centre, then its rectangle in root coordinates.
struct FieldGeometry {
  int centreX = 0, centreY = 0, x = 0, y = 0, width = 0, height = 0;
  QRect rect() const { return {x, y, width, height}; }
  // Inside the clear button at the field's right end, away from the frame.
  QRect clearButton() const { return {x + width - height + 4, y + 4, height - 8, height - 8}; }
  // The line below the field, where the unavailable warning shows.
  QRect warningLine() const { return {x, y + height + 2, width, height}; }
};

long count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// Scans the area, edges included, and returns true at the first pixel with red above 150, green
// below 140 and blue below 80. An empty area returns false.
bool hasWarningColour(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.red() > 150 && colour.green() < 140 && colour.blue() < 80) return true;
    }
  return false;
}

// Presses the X keycodes in order and releases them in reverse, through XTest:
// the physical keys, whatever the current keymap makes of them.
bool pressKeycodes(std::initializer_list<std::uint8_t> keycodes) {
  // Opens its own connection to the default display. A connection in error must still be
  // disconnected, and the caller gets false.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  for (const std::uint8_t keycode : keycodes)
    xcb_test_fake_input(connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  for (auto keycode = std::rbegin(keycodes); keycode != std::rend(keycodes); ++keycode)
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, *keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // Waiting for this reply makes the server handle every queued fake press and release before the
  // connection closes; the reply is then freed.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
  return true;
}

// What a second program's attempt to grab the whole keyboard gets: 0 granted, 1
// another client holds it.
int keyboardGrabStatus() {
  // grab-holder prints "KEYBOARD <status>". substr(9) skips the nine characters of "KEYBOARD ",
  // and no line at all yields -1.
  ChildProcess grab({toolPath("grab-holder"), "--keyboard"});
  const auto line = grab.waitFor("KEYBOARD ");
  return line ? std::atoi(line->substr(9).c_str()) : -1;
}

// X keycodes (evdev) of the keys the tests press by position.
constexpr std::uint8_t controlKey = 37, altKey = 64, capsKey = 66;

class HotKeysX11Test : public ::testing::Test {
 protected:
  // Tests skip when the suite's X server is missing. The pointer is moved to a fixed position so
  // every test starts with it in the same place.
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "needs the suite's X server";
    xdotool("mousemove 5 5");
  }
  // The probe and holder are stopped, the lock keys restored, and the layout reset only when a
  // test changed it, so the next test starts from us without options.
  void TearDown() override {
    // What the probe said, to read beside a failure.
    if (probe && HasFailure()) {
      for (const std::string& line : probe->allLines()) std::fprintf(stderr, "probe: %s\n", line.c_str());
    }
    if (probe) probe->stop();
    if (holder) holder->stop();
    locks.restore();
    if (changedLayout) runOnDisplay("setxkbmap -layout us -option ''");
  }

  // The flag is set before the command runs, so teardown resets the layout even when setxkbmap
  // fails. -option '' clears earlier options, because setxkbmap otherwise adds to them.
  void setLayout(const std::string& arguments) {
    changedLayout = true;
    ASSERT_EQ(runOnDisplay("setxkbmap -option '' " + arguments), 0);
  }

  // The probe prints WINDOW, FIELD and READY in that order. The window id follows the seven
  // characters of "WINDOW ", and FIELD gives centreX centreY x y width height.
  void startProbe(std::vector<std::string> options) {
    options.insert(options.begin(), toolPath("shortcut-probe"));
    options.insert(options.end(), {"--marker", markerCtrlAltM});
    probe = std::make_unique<ChildProcess>(options);
    const auto window = probe->waitFor("WINDOW ");
    ASSERT_TRUE(window);
    windowId = window->substr(7);
    const auto field = probe->waitFor("FIELD ");
    ASSERT_TRUE(field);
    std::istringstream(field->substr(6)) >> geometry.centreX >> geometry.centreY >> geometry.x >>
        geometry.y >> geometry.width >> geometry.height;
    ASSERT_TRUE(probe->waitFor("READY"));
    // Registration lines come before the window's.
    probe->rewind();
  }

  // Words are passed as separate arguments, so "45 0xC" asks for keycode 45 with 0xC. Waiting for
  // HOLDING ensures the grab is in place before the probe tries to register.
  void startHolder(const std::string& arguments) {
    std::vector<std::string> command{toolPath("grab-holder")};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) command.push_back(word);
    holder = std::make_unique<ChildProcess>(command);
    ASSERT_TRUE(holder->waitFor("HOLDING"));
  }

  // The probe's lines caused by `keys` (xdotool arguments), up to the marker.
  std::vector<std::string> linesOf(const std::string& keys) {
    const std::size_t mark = probe->mark();
    if (!keys.empty()) {
      EXPECT_TRUE(xdotool(keys));
    }
    EXPECT_TRUE(xdotool("key ctrl+alt+m"));
    EXPECT_TRUE(probe->waitFor("UP Ctrl+Alt+M"));
    return probe->linesSince(mark);
  }

  // Focus is synced before the click so the click lands on a focused window; waiting for ACTIVE
  // true ensures recording has started.
  void focusAndClickTheField() {
    ASSERT_TRUE(xdotool("windowfocus --sync " + windowId));
    clickTheField();
  }
  void clickTheField() {
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(geometry.centreX) + " " +
                        std::to_string(geometry.centreY) + " click 1"));
    ASSERT_TRUE(probe->waitFor("ACTIVE true"));
  }

  // Asks the probe for the field's text until it reads `text` (the group switch
  // reaches the probe on its own connection, in its own time).
  bool fieldTextBecomes(const std::string& text) {
    for (int ask = 0; ask < 50; ++ask) {
      probe->send("text");
      const auto line = probe->waitFor("TEXT ");
      if (line && line->substr(5) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::unique_ptr<ChildProcess> probe;
  std::unique_ptr<ChildProcess> holder;
  LockKeys locks;
  std::string windowId;
  FieldGeometry geometry;
  bool changedLayout = false;
};

// Each press must give exactly one DOWN and one UP, with no locks, with Num Lock, and with Num
// Lock and Caps Lock. Holding K for 1.5 s makes auto-repeat presses, and releasing the modifiers
// before K still gives one UP. Other combinations never fire.
TEST_F(HotKeysX11Test, AStoredShortcutFiresOncePerPressWhateverTheLocksAndTheHolding) {
  startProbe({"--stored", storedCtrlAltK});
  ASSERT_TRUE(probe->waitFor("ENABLED true"));
  const auto expectOnePress = [&](const std::string& keys) {
    const auto lines = linesOf(keys);
    EXPECT_EQ(count(lines, "DOWN Ctrl+Alt+K"), 1) << keys;
    EXPECT_EQ(count(lines, "UP Ctrl+Alt+K"), 1) << keys;
  };
  expectOnePress("key ctrl+alt+k");
  ASSERT_TRUE(locks.toggle("Num_Lock"));
  expectOnePress("key ctrl+alt+k");
  ASSERT_TRUE(locks.toggle("Caps_Lock"));
  expectOnePress("key ctrl+alt+k");
  locks.restore();
  expectOnePress("keydown ctrl+alt+k sleep 1.5 keyup k keyup ctrl+alt");
  expectOnePress("keydown ctrl+alt+k keyup ctrl keyup alt keyup k");
  const auto others = linesOf("key ctrl+alt+shift+k key super+k key ctrl+k");
  EXPECT_EQ(count(others, "DOWN Ctrl+Alt+K"), 0);
  EXPECT_EQ(count(others, "UP Ctrl+Alt+K"), 0);
}

TEST_F(HotKeysX11Test, AShortcutAnotherProgramHoldsIsReportedAndWorksOnceRecordedAgain) {
  // The holder takes K (keycode 45) with Ctrl+Alt before the probe registers the stored shortcut.
  startHolder("45 0xC");
  startProbe({"--stored", storedCtrlAltK});
  EXPECT_TRUE(probe->waitFor("Error registering hotkey Ctrl+Alt+K: 10"));
  EXPECT_TRUE(probe->waitFor("ENABLED false"));
  // screenshotWhen retries until the predicate holds; the check after it fails the test if it
  // never did.
  const QImage warned = screenshotWhen("unavailable-warning", [&](const QImage& image) {
    return hasWarningColour(image, geometry.warningLine());
  });
  EXPECT_TRUE(hasWarningColour(warned, geometry.warningLine()));
  EXPECT_THAT(linesOf("key ctrl+alt+k"), Not(Contains("DOWN Ctrl+Alt+K")));

  // Once the holder lets go, recording the same combination again stores it, enables it and clears
  // the warning.
  holder->stop();
  focusAndClickTheField();
  ASSERT_TRUE(xdotool("key ctrl+alt+k"));
  EXPECT_TRUE(probe->waitFor("ENABLED true"));
  EXPECT_TRUE(probe->waitFor("STORED " + storedCtrlAltK));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  const auto lines = linesOf("key ctrl+alt+k");
  EXPECT_EQ(count(lines, "DOWN Ctrl+Alt+K"), 1);
  const QImage cleared = screenshotWhen("unavailable-warning-gone", [&](const QImage& image) {
    return !hasWarningColour(image, geometry.warningLine());
  });
  EXPECT_FALSE(hasWarningColour(cleared, geometry.warningLine()));
}

// The holder grabs only the plain combination, and Num Lock is on. The recorder still detects the
// conflict. The first alert answer, ok, stores nothing and keeps recording; the second, force,
// stores it, registration then fails with 10, and the warning appears.
TEST_F(HotKeysX11Test, ACombinationHeldWithoutLockVariantsAsksBeforeItIsKept) {
  startHolder("--no-locks 45 0xC");
  startProbe({"--answers", "ok,force"});
  ASSERT_TRUE(locks.toggle("Num_Lock"));
  focusAndClickTheField();
  ASSERT_TRUE(xdotool("key ctrl+alt+k"));
  EXPECT_TRUE(probe->waitFor("ALERT keyboard_shortcut_used_by_system"));
  EXPECT_TRUE(probe->waitFor("ACTIVE true"));
  EXPECT_THAT(probe->allLines(), Not(Contains(::testing::StartsWith("STORED"))));

  ASSERT_TRUE(xdotool("key ctrl+alt+k"));
  EXPECT_TRUE(probe->waitFor("ALERT keyboard_shortcut_used_by_system"));
  const std::size_t mark = probe->mark();
  EXPECT_TRUE(probe->waitFor("STORED " + storedCtrlAltK));
  const auto lines = probe->linesSince(mark);
  EXPECT_THAT(lines, Contains("Error registering hotkey Ctrl+Alt+K: 10"));
  EXPECT_THAT(lines, Contains("ENABLED false"));
  const QImage warned = screenshotWhen("unavailable-warning-after-keeping", [&](const QImage& image) {
    return hasWarningColour(image, geometry.warningLine());
  });
  EXPECT_TRUE(hasWarningColour(warned, geometry.warningLine()));
}

// The probe opens a menu and prints its window id after "MENU ". xwininfo's IsViewable shows the
// menu is still mapped after the hot key fires and after Down hovers its first item.
TEST_F(HotKeysX11Test, AnOpenMenuStaysOpenAndTheShortcutStillFires) {
  startProbe({"--menu", "--stored", storedCtrlAltK});
  const auto menu = probe->allLines();
  const auto menuLine = std::find_if(menu.begin(), menu.end(),
                                     [](const std::string& line) { return line.starts_with("MENU "); });
  ASSERT_NE(menuLine, menu.end());
  const std::string mapped = "xwininfo -id " + menuLine->substr(5) + " | grep -q IsViewable";
  ASSERT_EQ(runOnDisplay(mapped), 0);
  const auto lines = linesOf("key ctrl+alt+k");
  EXPECT_EQ(count(lines, "DOWN Ctrl+Alt+K"), 1);
  EXPECT_EQ(count(lines, "UP Ctrl+Alt+K"), 1);
  EXPECT_EQ(runOnDisplay(mapped), 0);
  ASSERT_TRUE(xdotool("key Down"));
  EXPECT_TRUE(probe->waitFor("HOVER First"));
  EXPECT_EQ(runOnDisplay(mapped), 0);
}

// Focus alone does not start recording; a click does, changing more than 20 pixels in the field.
// The recorded Ctrl+Alt+J is stored with 38 and 6144, ends recording and fires once. The clear
// button then shows beside it.
TEST_F(HotKeysX11Test, TheRecorderStartsOnAClickAndStoresWhatItAccepts) {
  startProbe({});
  const QImage idleEmpty = screenshotWhen("recorder-idle-placeholder", [&](const QImage& image) {
    return !image.isNull();
  });
  ASSERT_TRUE(xdotool("windowfocus --sync " + windowId));
  const auto focused = linesOf("");
  EXPECT_THAT(focused, Contains("FOCUS recorder"));
  EXPECT_THAT(focused, Not(Contains("ACTIVE true")));

  clickTheField();
  const QImage recording = screenshotWhen("recorder-recording", [&](const QImage& image) {
    return differingPixels(image, idleEmpty, geometry.rect()) > 20;
  });
  EXPECT_GT(differingPixels(recording, idleEmpty, geometry.rect()), 20);

  ASSERT_TRUE(xdotool("key ctrl+alt+j"));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":38,"carbonModifiers":6144})"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+J"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_EQ(count(linesOf("key ctrl+alt+j"), "DOWN Ctrl+Alt+J"), 1);

  ASSERT_TRUE(xdotool("mousemove 5 5"));
  const QImage idleFilled = screenshotWhen("recorder-idle-shortcut", [&](const QImage& image) {
    return differingPixels(image, idleEmpty, geometry.clearButton()) > 10;
  });
  // The pixel probe: the clear button shows only beside a shortcut.
  EXPECT_GT(differingPixels(idleFilled, idleEmpty, geometry.clearButton()), 10);

  // The stored combination is grabbed, yet the field still gets it.
  clickTheField();
  ASSERT_TRUE(xdotool("key ctrl+alt+j"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+J"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
}

// Under the main menu, plain and shifted letters beep, Ctrl+Q raises the menu-item alert, and
// Shift+Tab beeps, all without ending recording. F5 is stored as 96 with no modifiers. Escape ends
// without storing, BackSpace clears but keeps recording, and Tab ends it and moves focus.
TEST_F(HotKeysX11Test, TheRecorderRefusesClearsAndEndsAsTheKeysSay) {
  startProbe({"--main-menu", "--stored", R"({"carbonKeyCode":38,"carbonModifiers":6144})"});
  focusAndClickTheField();
  ASSERT_TRUE(xdotool("key a"));
  EXPECT_TRUE(probe->waitFor("BEEP"));
  ASSERT_TRUE(xdotool("key shift+a"));
  EXPECT_TRUE(probe->waitFor("BEEP"));
  ASSERT_TRUE(xdotool("key ctrl+q"));
  EXPECT_TRUE(probe->waitFor(
      "ALERT keyboard_shortcut_used_by_menu_item The menu item “Quit Velquin” already uses this "
      "shortcut."));
  EXPECT_TRUE(probe->waitFor("ACTIVE true"));
  std::size_t mark = probe->mark();
  ASSERT_TRUE(xdotool("key shift+Tab"));
  EXPECT_TRUE(probe->waitFor("BEEP"));
  EXPECT_THAT(probe->allLines(), Not(Contains(::testing::StartsWith("STORED"))));
  // Recording went on through all of these.
  EXPECT_THAT(probe->linesSince(mark), Not(Contains("ACTIVE false")));

  ASSERT_TRUE(xdotool("key F5"));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":96,"carbonModifiers":0})"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));

  clickTheField();
  mark = probe->mark();
  ASSERT_TRUE(xdotool("key Escape"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_THAT(probe->linesSince(mark), Not(Contains(::testing::StartsWith("STORED"))));

  clickTheField();
  ASSERT_TRUE(xdotool("key BackSpace"));
  EXPECT_TRUE(probe->waitFor("STORED none"));
  EXPECT_TRUE(probe->waitFor("CHANGE none"));
  mark = probe->mark();
  ASSERT_TRUE(xdotool("key Tab"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_TRUE(probe->waitFor("FOCUS next"));
  // Backspace left recording on: Tab was the first to end it.
  EXPECT_THAT(probe->linesSince(mark), Not(Contains("ACTIVE true")));
}

// The holder takes T (keycode 28) with Ctrl+Alt. In each of the four lock states the recorder
// raises the alert and keeps recording, and the first four answers, ok, store nothing.
TEST_F(HotKeysX11Test, TheRecorderHearsACombinationAnotherProgramHoldsInEveryLockState) {
  const std::string storedCtrlAltT = R"({"carbonKeyCode":17,"carbonModifiers":6144})";
  startHolder("28 0xC");
  startProbe({"--answers", "ok,ok,ok,ok,force"});
  focusAndClickTheField();
  const auto expectAlertAndRecordingOn = [&](const std::string& state) {
    ASSERT_TRUE(xdotool("key ctrl+alt+t")) << state;
    EXPECT_TRUE(probe->waitFor("ALERT keyboard_shortcut_used_by_system")) << state;
    EXPECT_TRUE(probe->waitFor("ACTIVE true")) << state;
  };
  expectAlertAndRecordingOn("no locks");
  ASSERT_TRUE(locks.toggle("Num_Lock"));
  expectAlertAndRecordingOn("Num Lock");
  ASSERT_TRUE(locks.toggle("Caps_Lock"));
  expectAlertAndRecordingOn("Num Lock and Caps Lock");
  locks.restore();
  ASSERT_TRUE(locks.toggle("Caps_Lock"));
  expectAlertAndRecordingOn("Caps Lock");
  locks.restore();
  EXPECT_THAT(probe->allLines(), Not(Contains(::testing::StartsWith("STORED"))))
      << "\"OK\" records nothing";

  // "Keep It Anyway": stored, refused by the server, and live once the holder lets go.
  ASSERT_TRUE(xdotool("key ctrl+alt+t"));
  EXPECT_TRUE(probe->waitFor("ALERT keyboard_shortcut_used_by_system"));
  const std::size_t mark = probe->mark();
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_THAT(probe->linesSince(mark), Contains("STORED " + storedCtrlAltT));
  EXPECT_THAT(probe->linesSince(mark), Contains("ENABLED false"));
  holder->stop();
  EXPECT_TRUE(probe->waitFor("ENABLED true"));
  EXPECT_EQ(count(linesOf("key ctrl+alt+t"), "DOWN Ctrl+Alt+T"), 1);
}

// Keys are pressed by keycode on the de layout. Keycode 49 is stored as carbon 50 and keycode 21
// as carbon 24, each described by its accent. A later J is stored normally, so the dead keys left
// nothing pending.
TEST_F(HotKeysX11Test, DeadKeysAreRecordedAsTheirKeysAndNothingIsLostAfterOne) {
  setLayout("-layout de");
  startProbe({});
  focusAndClickTheField();
  constexpr std::uint8_t circumflexKey = 49, acuteKey = 21, jKey = 44;
  ASSERT_TRUE(pressKeycodes({controlKey, altKey, circumflexKey}));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":50,"carbonModifiers":6144})"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+^"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));

  clickTheField();
  ASSERT_TRUE(pressKeycodes({controlKey, altKey, acuteKey}));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":24,"carbonModifiers":6144})"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+´"));

  clickTheField();
  ASSERT_TRUE(pressKeycodes({controlKey, altKey, jKey}));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":38,"carbonModifiers":6144})"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+J"));
}

// Keycode 29 reads Y in the us group. Caps Lock switches groups, and the idle field then shows the
// stored key as Z. Recording the same physical key in the de group stores 16 and shows Z;
// switching back shows Y.
TEST_F(HotKeysX11Test, DescriptionsFollowTheActiveKeyboardGroup) {
  setLayout("-layout us,de -option grp:caps_toggle");
  startProbe({});
  constexpr std::uint8_t yKeyOfUs = 29;
  focusAndClickTheField();
  ASSERT_TRUE(pressKeycodes({controlKey, altKey, yKeyOfUs}));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+Y"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));

  ASSERT_TRUE(pressKeycodes({capsKey}));
  // The idle field reads the stored key in the group now active.
  EXPECT_TRUE(fieldTextBecomes("Ctrl+Alt+Z"));
  clickTheField();
  ASSERT_TRUE(pressKeycodes({controlKey, altKey, yKeyOfUs}));
  EXPECT_TRUE(probe->waitFor(R"(STORED {"carbonKeyCode":16,"carbonModifiers":6144})"));
  EXPECT_TRUE(probe->waitFor("CHANGE Ctrl+Alt+Z"));
  ASSERT_TRUE(pressKeycodes({capsKey}));
  EXPECT_TRUE(fieldTextBecomes("Ctrl+Alt+Y"));
}

// The usual layout switch options on us,ru: recording a combination that holds
// the switch's modifiers stores the combination (never a modifier as its key),
// switching the layout never fires it, and pressing it does, in either order of
// its modifiers.
TEST_F(HotKeysX11Test, ALayoutSwitchIsNeverRecordedNorFiredAndTheCombinationIs) {
  // 4608 is 0x1200, the Ctrl+Shift modifiers; 32 is U.
  const std::string storedCtrlShiftU = R"({"carbonKeyCode":32,"carbonModifiers":4608})";
  const struct {
    const char* option;
    const char* switchKeys;
    const char* keys;
    const char* otherOrder;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"grp:ctrl_alt_toggle", "ctrl+alt", "ctrl+alt+k", "alt+ctrl+k", storedCtrlAltK, "Ctrl+Alt+K"},
      {"grp:ctrl_alt_toggle", "ctrl+alt", "ctrl+shift+u", "shift+ctrl+u", storedCtrlShiftU,
       "Ctrl+Shift+U"},
      {"grp:ctrl_shift_toggle", "ctrl+shift", "ctrl+shift+u", "ctrl+shift+u", storedCtrlShiftU,
       "Ctrl+Shift+U"},
      {"grp:ctrl_shift_toggle", "ctrl+shift", "ctrl+alt+k", "alt+ctrl+k", storedCtrlAltK, "Ctrl+Alt+K"},
      {"grp:alt_shift_toggle", "alt+shift", "ctrl+alt+k", "alt+ctrl+k", storedCtrlAltK, "Ctrl+Alt+K"},
      {"grp:alt_shift_toggle", "alt+shift", "ctrl+shift+u", "shift+ctrl+u", storedCtrlShiftU,
       "Ctrl+Shift+U"},
  };
  // Each case sets its own option and starts a fresh probe, so no recording or grab carries over
  // between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.keys);
    setLayout(std::string("-layout us,ru -option ") + c.option);
    startProbe({});
    focusAndClickTheField();
    ASSERT_TRUE(xdotool(std::string("key ") + c.keys));
    EXPECT_TRUE(probe->waitFor("STORED " + c.stored));
    EXPECT_TRUE(probe->waitFor("CHANGE " + c.shown));
    EXPECT_TRUE(probe->waitFor("ACTIVE false"));
    EXPECT_THAT(probe->allLines(), Contains("ENABLED true"));
    // The switch is pressed twice, which returns to the first group, and neither press may fire
    // the stored combination.
    const auto switched = linesOf(std::string("key ") + c.switchKeys + " key " + c.switchKeys);
    EXPECT_EQ(count(switched, "DOWN " + c.shown), 0) << "the layout switch fired it";
    EXPECT_EQ(count(linesOf(std::string("key ") + c.keys), "DOWN " + c.shown), 1);
    // Pressing the modifiers in the other order still fires exactly once.
    EXPECT_EQ(count(linesOf(std::string("key ") + c.otherOrder), "DOWN " + c.shown), 1);
  }
}

// The grab that catches Ctrl+Alt+K arriving as Ctrl+K lets a plain Ctrl+K go on
// to the window with the focus, and the keyboard goes on working.
TEST_F(HotKeysX11Test, APlainCombinationLikeASwallowedFormStillReachesTheFocusedWindow) {
  // Tab moves focus to the next widget, whose key lines report keycode and X state: "KEY 45 4" is
  // Ctrl+K and "KEY 45 8" is Alt+K.
  setLayout("-layout us,ru -option grp:ctrl_alt_toggle");
  startProbe({"--stored", storedCtrlAltK});
  ASSERT_TRUE(probe->waitFor("ENABLED true"));
  ASSERT_TRUE(xdotool("windowfocus --sync " + windowId));
  ASSERT_TRUE(xdotool("key Tab"));
  ASSERT_TRUE(probe->waitFor("FOCUS next"));
  constexpr const char* ctrlK = "KEY 45 4";
  constexpr const char* altK = "KEY 45 8";
  // Plain Ctrl+K and Alt+K reach the widget even though the layer grabs them as forms. Ctrl+Alt+K
  // fires without leaking a Ctrl+K line, and a following A shows the keyboard still delivers.
  const auto plain = linesOf("key ctrl+k key alt+k key ctrl+k");
  EXPECT_EQ(count(plain, ctrlK), 2);
  EXPECT_EQ(count(plain, altK), 1);
  EXPECT_EQ(count(plain, "DOWN Ctrl+Alt+K"), 0);
  const auto combination = linesOf("key ctrl+alt+k key a");
  EXPECT_EQ(count(combination, "DOWN Ctrl+Alt+K"), 1);
  EXPECT_EQ(count(combination, ctrlK), 0);
  EXPECT_EQ(count(combination, "KEY 38 0"), 1) << "the keyboard went on working";
}

// Under a layout switch on Space (Super+Space, Alt+Space), Space is an ordinary
// key: a combination with it is recorded and fires; the switch combination
// itself is refused with the alert and never grabbed.
TEST_F(HotKeysX11Test, UnderASpaceLayoutSwitchOnlyTheSwitchItselfIsRefused) {
  // 4608 is Ctrl+Shift with Space (49). Each case's storedSwitch is its switch combination: 256
  // with Space for super+space, 2048 with Space for alt+space.
  const std::string storedCtrlShiftSpace = R"({"carbonKeyCode":49,"carbonModifiers":4608})";
  const struct {
    const char* option;
    const char* switchKeys;
    std::string storedSwitch;
  } cases[] = {
      {"grp:win_space_toggle", "super+space", R"({"carbonKeyCode":49,"carbonModifiers":256})"},
      {"grp:alt_space_toggle", "alt+space", R"({"carbonKeyCode":49,"carbonModifiers":2048})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    setLayout(std::string("-layout us,it -option ") + c.option);
    startProbe({});
    focusAndClickTheField();
    ASSERT_TRUE(xdotool(std::string("key ") + c.switchKeys));
    EXPECT_TRUE(probe->waitFor("ALERT keyboard_shortcut_used_by_system"));
    EXPECT_TRUE(probe->waitFor("ACTIVE true"));
    ASSERT_TRUE(xdotool("key ctrl+shift+space"));
    EXPECT_TRUE(probe->waitFor("STORED " + storedCtrlShiftSpace));
    EXPECT_TRUE(probe->waitFor("ACTIVE false"));
    EXPECT_THAT(probe->allLines(), Not(Contains("STORED " + c.storedSwitch)));
    EXPECT_THAT(probe->allLines(), Contains("ENABLED true"));
    EXPECT_EQ(count(linesOf("key ctrl+shift+space"), "DOWN Ctrl+Shift+Space"), 1);
    const auto switched = linesOf(std::string("key ") + c.switchKeys + " key " + c.switchKeys);
    EXPECT_EQ(count(switched, "DOWN Ctrl+Shift+Space"), 0);
    // The probe is stopped before a second one is started with the switch itself stored, which
    // must stay disabled.
    probe->stop();

    startProbe({"--stored", c.storedSwitch});
    EXPECT_TRUE(probe->waitFor("ENABLED false")) << "the switch is never grabbed";
    probe->stop();
  }
}

// With a two-modifier layout switch and a shortcut holding both, a stopped
// program holds no key of another: the presses its forms catch are answered
// without it, and the shortcut pressed meanwhile fires once it runs again.
TEST_F(HotKeysX11Test, AnotherProgramsKeysGoOnWhileTheProgramIsStopped) {
  // A second probe takes the focus while the first, which holds Ctrl+Alt+K and its form grabs, is
  // stopped with SIGSTOP.
  setLayout("-layout us,ru -option grp:ctrl_alt_toggle");
  startProbe({"--stored", storedCtrlAltK});
  ASSERT_TRUE(probe->waitFor("ENABLED true"));
  ChildProcess other({toolPath("shortcut-probe")});
  const auto otherWindow = other.waitFor("WINDOW ");
  ASSERT_TRUE(otherWindow);
  ASSERT_TRUE(other.waitFor("READY"));
  ASSERT_TRUE(xdotool("windowfocus --sync " + otherWindow->substr(7)));
  ASSERT_TRUE(xdotool("key Tab"));
  ASSERT_TRUE(other.waitFor("FOCUS next"));

  ASSERT_EQ(kill(probe->pid(), SIGSTOP), 0);
  // If an assertion returns early, this destructor sends SIGCONT, so the probe is not left stopped
  // for teardown.
  struct Resume {
    int pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{probe->pid()};
  // While the program is stopped, Ctrl+K, Alt+K and a following A still reach the other probe, and
  // nothing fires there.
  ASSERT_TRUE(xdotool("key ctrl+k key alt+k key ctrl+alt+k"));
  constexpr std::uint8_t aKey = 38;
  ASSERT_TRUE(pressKeycodes({aKey}));
  EXPECT_TRUE(other.waitFor("KEY 45 4"));
  EXPECT_TRUE(other.waitFor("KEY 45 8"));
  const auto last = other.waitFor("KEY 38 0");
  EXPECT_TRUE(last) << "the keyboard went on working";
  EXPECT_THAT(other.allLines(), Not(Contains(::testing::StartsWith("DOWN"))));
  // After the program resumes, the Ctrl+Alt+K pressed meanwhile fires in it, and the other probe
  // saw Ctrl+K only once, so nothing was replayed.
  ASSERT_EQ(kill(probe->pid(), SIGCONT), 0);
  EXPECT_TRUE(probe->waitFor("DOWN Ctrl+Alt+K"));
  EXPECT_EQ(count(other.allLines(), "KEY 45 4"), 1);
}

// A modifier stored as the key by an earlier version (Ctrl with the Alt key) is
// never grabbed: the layout switch it stands for does not fire.
TEST_F(HotKeysX11Test, AModifierStoredAsTheKeyIsRefusedAndNeverFires) {
  // Carbon 58 with 4096 makes a modifier key the stored key. It is never enabled, and pressing the
  // layout switch twice fires nothing but the marker.
  setLayout("-layout us,ru -option grp:ctrl_alt_toggle");
  startProbe({"--stored", R"({"carbonKeyCode":58,"carbonModifiers":4096})"});
  EXPECT_TRUE(probe->waitFor("ENABLED false"));
  EXPECT_THAT(probe->allLines(), Not(Contains("ENABLED true")));
  const auto lines = linesOf("key ctrl+alt key ctrl+alt");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.starts_with("DOWN ") && line != "DOWN Ctrl+Alt+M";
                          }),
            0);
}

// keyboardGrabStatus is 1 while recording holds the keyboard. The grab must be gone after every
// way recording ends: Escape, a stored combination, the focus moving to the root window, and the
// window closing.
TEST_F(HotKeysX11Test, TheRecordersKeyboardGrabEndsWithTheRecording) {
  startProbe({});
  focusAndClickTheField();
  EXPECT_EQ(keyboardGrabStatus(), 1) << "recording holds the keyboard";
  ASSERT_TRUE(xdotool("key Escape"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_EQ(keyboardGrabStatus(), 0) << "after Escape";

  clickTheField();
  ASSERT_TRUE(xdotool("key ctrl+alt+j"));
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_EQ(keyboardGrabStatus(), 0) << "after a stored combination";

  clickTheField();
  // The root window's id is read from xwininfo and focused, which takes the focus away from the
  // probe.
  ASSERT_EQ(runOnDisplay("xdotool windowfocus --sync $(xwininfo -root | awk '/Window id:/{print $4}')"), 0);
  EXPECT_TRUE(probe->waitFor("ACTIVE false"));
  EXPECT_EQ(keyboardGrabStatus(), 0) << "after the focus went elsewhere";

  focusAndClickTheField();
  const std::size_t mark = probe->mark();
  probe->send("close");
  EXPECT_TRUE(probe->waitFor("HIDDEN"));
  EXPECT_THAT(probe->linesSince(mark), Contains("ACTIVE false"));
  EXPECT_EQ(keyboardGrabStatus(), 0) << "after the window closed";
}

}  // namespace
}  // namespace GlobalShortcuts::testing
