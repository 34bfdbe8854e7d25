// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder field on the offscreen platform, fed key and mouse events the way
// Qt on X11 delivers them (X keycode and X state), and its recording rules alone.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "GlobalShortcuts/Recorder.h"
#include "GlobalShortcuts/RecorderServices.h"
#include "GlobalShortcuts/RecordingRules.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "GlobalShortcuts/SystemShortcuts.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Verdict = KeyRule::Verdict;

// X states and keycodes as Qt on X11 reports them.
constexpr quint32 shiftState = 0x1, ctrlState = 0x4, altState = 0x8, numLockState = 0x10;
// X keycodes for the US layout. The rule tests below use the other numbering that recordedKey
// produces, so jKey 44 reads as key code 38.
constexpr quint32 aKey = 38, jKey = 44, qKey = 24, tKey = 28, tabKey = 23, escapeKey = 9,
                  backspaceKey = 22, f5Key = 71, f13Key = 191;

// One row of the classification table: a label printed on failure, the key as recordedKey would
// produce it, and the expected verdict and shortcut. The shortcut stays empty in every row whose
// verdict is not candidate.
struct RuleCase {
  const char* what;
  RecordedKey key;
  Verdict verdict;
  std::optional<Shortcut> shortcut;
};

// Exercises classifyRecordedKey alone, without store, alerts or system shortcuts. Caps Lock,
// keypad and Function flags change nothing, while Shift, Control, Alt and Super count: Shift+F5
// gives modifiers 0x200, Ctrl+Escape 0x1000, Ctrl+Alt 0x1800 and Super 0x100.
TEST(RecordingRulesTest, ClassifiesKeysBeforeAnyConflictTest) {
  // Used by two rows. With key code 38 it makes a candidate; with no key code it beeps, so
  // modifiers alone never make a shortcut.
  const CocoaFlags ctrlAlt = CocoaFlags::control | CocoaFlags::option;
  const std::vector<RuleCase> cases{
      {"Ctrl on its way to Ctrl+Alt+J", {true, 59, CocoaFlags::control}, Verdict::passModifier, {}},
      {"Tab", {false, 48, {}}, Verdict::endAndPass, {}},
      {"Tab with Caps Lock and keypad", {false, 48, CocoaFlags::capsLock | CocoaFlags::numericPad},
       Verdict::endAndPass, {}},
      {"Shift+Tab", {false, 48, CocoaFlags::shift}, Verdict::beep, {}},
      {"Escape", {false, 53, {}}, Verdict::cancel, {}},
      {"Ctrl+Escape", {false, 53, CocoaFlags::control}, Verdict::candidate,
       Shortcut::decoded(53, 0x1000)},
      {"Backspace", {false, 51, {}}, Verdict::clear, {}},
      {"Delete", {false, 117, {}}, Verdict::clear, {}},
      {"A", {false, 0, {}}, Verdict::beep, {}},
      {"Shift+A", {false, 0, CocoaFlags::shift}, Verdict::beep, {}},
      {"F5", {false, 96, {}}, Verdict::candidate, Shortcut::decoded(96, 0)},
      {"Shift+F5", {false, 96, CocoaFlags::shift}, Verdict::candidate, Shortcut::decoded(96, 0x200)},
      {"F13", {false, 105, {}}, Verdict::candidate, Shortcut::decoded(105, 0)},
      {"F20", {false, 90, {}}, Verdict::candidate, Shortcut::decoded(90, 0)},
      {"a key without a code (F21, Print)", {false, std::nullopt, ctrlAlt}, Verdict::beep, {}},
      {"Ctrl+Alt+J", {false, 38, ctrlAlt}, Verdict::candidate, Shortcut::decoded(38, 0x1800)},
      {"Ctrl+Alt+J, Caps Lock on", {false, 38, ctrlAlt | CocoaFlags::capsLock}, Verdict::candidate,
       Shortcut::decoded(38, 0x1800)},
      {"Super+K", {false, 40, CocoaFlags::command}, Verdict::candidate, Shortcut::decoded(40, 0x100)},
      {"Fn+Ctrl+F1 keeps no Function", {false, 122, CocoaFlags::function | CocoaFlags::control},
       Verdict::candidate, Shortcut::decoded(122, 0x1000)},
  };
  // Both the verdict and the optional shortcut are compared, so a candidate with wrong modifiers
  // fails as surely as a wrong verdict.
  for (const RuleCase& c : cases) {
    const KeyRule rule = classifyRecordedKey(c.key);
    EXPECT_EQ(rule.verdict, c.verdict) << c.what;
    EXPECT_EQ(rule.shortcut, c.shortcut) << c.what;
  }
}

TEST(RecordingRulesTest, ReadsKeysFromXKeycodesOrFromQtKeysOfSyntheticEvents) {
  // Builds a QKeyEvent whose native scan code is the X keycode, whose native modifiers are the X
  // state and whose native virtual key is 0, then returns what recordedKey reads from it.
  const auto read = [](int qtKey, Qt::KeyboardModifiers modifiers, quint32 scan, quint32 state) {
    return recordedKey(QKeyEvent(QEvent::KeyPress, qtKey, modifiers, scan, 0, state));
  };
  // X: the keycode decides the key, the X state the flags (Num Lock dropped).
  RecordedKey key = read(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier, jKey,
                         ctrlState | altState | numLockState);
  // X keycode 44 becomes key code 38. The Num Lock bit in the state leaves no flag behind, while
  // the Control and Alt bits become control and option.
  EXPECT_EQ(key.keyCode, 38);
  EXPECT_EQ(key.flags, CocoaFlags::control | CocoaFlags::option);
  // Super arrives as Meta: a modifier key.
  EXPECT_TRUE(read(Qt::Key_Meta, Qt::MetaModifier, 133, 0).isModifierKey);
  // AltGr on keycode 108 is a modifier key with no modifier bits at all.
  EXPECT_TRUE(read(Qt::Key_AltGr, Qt::NoModifier, 108, 0).isModifierKey);
  // Synthetic: no keycode, the Qt key and modifiers instead; Backtab is Shift+Tab.
  key = read(Qt::Key_Backtab, Qt::NoModifier, 0, 0);
  // Backtab carries no Shift in its Qt modifiers, yet it reads as Tab's key code 48 with the shift
  // flag. The rule table beeps at that combination.
  EXPECT_EQ(key.keyCode, 48);
  EXPECT_EQ(key.flags, CocoaFlags::shift);
  // Keypad Plus: the Qt Keypad modifier becomes the numericPad flag beside control from the X
  // state, and keycode 86 reads as key code 69.
  key = read(Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, 86, ctrlState);
  EXPECT_EQ(key.keyCode, 69);
  EXPECT_EQ(key.flags, CocoaFlags::control | CocoaFlags::numericPad);
  // A key with no keycode and no mapped Qt key yields no key code. The rule table answers that
  // case with a beep.
  EXPECT_EQ(read(Qt::Key_F21, Qt::NoModifier, 0, 0).keyCode, std::nullopt);
}

// Stands in for the system beep so tests can count beeps; SetUp installs it with setBeeper.
class CountingBeeper : public Beeper {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

// Records every alert and answers from a queue. Once the queue is empty, each alert gets
// firstButton, so a test that scripts nothing sees its alerts answered with the first button.
class ScriptedPresenter : public AlertPresenter {
 public:
  AlertResponse present(QWidget*, const Alert& alert) override {
    alerts.push_back(alert);
    // The front answer is read before it is popped. An empty queue is never popped.
    const AlertResponse answer = answers.empty() ? AlertResponse::firstButton : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  std::vector<Alert> alerts;
  std::deque<AlertResponse> answers;
};

// Builds a window holding a Recorder followed by a QLineEdit, with the beeper and alert presenter
// replaced by the doubles above. Every change in recorder activity is appended to activity.
class RecorderTest : public testing::ShortcutModuleTest {
 protected:
  void SetUp() override {
    ShortcutModuleTest::SetUp();
    // Both services are installed before the Recorder exists. TearDown calls
    // useSystemRecorderServices before these members are destroyed.
    setBeeper(beeper);
    setAlertPresenter(presenter);
    // activity gets true when recording starts and false when it ends. The lambda captures this,
    // so TearDown cuts the connection.
    connection = QObject::connect(&ShortcutCenter::instance(),
                                  &ShortcutCenter::recorderActiveStatusDidChange,
                                  [this](bool active) { activity.push_back(active); });
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // Appends each shortcut the recorder reports, including std::nullopt after a clear, as the
    // Backspace and clear-button tests expect.
    recorder = new Recorder(name, [this](const std::optional<Shortcut>& shortcut) {
      changes.push_back(shortcut);
    });
    // The layout reparents both widgets into window, so window.reset() deletes them and leaves
    // recorder and next dangling.
    layout->addWidget(recorder);
    next = new QLineEdit;
    layout->addWidget(next);
    window->show();
    window->activateWindow();
    // Activation on the offscreen platform can need event-loop passes, so up to 100 are run before
    // the assertion.
    for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    // Focus starts on the line edit so that focusing the field later is a real focus change.
    // activity is cleared so that only what the test does gets counted.
    next->setFocus();
    activity.clear();
  }

  void TearDown() override {
    // The window is destroyed while the beeper, presenter and connection still exist, so anything
    // the recorder does as it goes away reaches live objects.
    window.reset();
    QObject::disconnect(connection);
    // Clears system shortcuts a test may have set, so the next test starts with none.
    setSystemShortcuts({});
    useSystemRecorderServices();
    ShortcutModuleTest::TearDown();
  }

  // The RecorderControl inside the Recorder, which most tests drive directly.
  RecorderControl& field() { return recorder->control(); }

  void startRecording() {
    field().setFocus(Qt::MouseFocusReason);
    // A mouse focus must start recording. The assertion stops the test there if it does not.
    ASSERT_TRUE(field().isRecording());
  }

  // A key press as Qt on X11 delivers it to the focused widget.
  void press(int qtKey, quint32 keycode, quint32 state, const QString& text = {}) {
    // Only the Shift, Control and Alt bits are mirrored into Qt modifiers. For example, ctrlState
    // | altState | numLockState (0x1C) gives Control | Alt, and Num Lock stays in the native state
    // only.
    Qt::KeyboardModifiers modifiers;
    if (state & shiftState) modifiers |= Qt::ShiftModifier;
    if (state & ctrlState) modifiers |= Qt::ControlModifier;
    if (state & altState) modifiers |= Qt::AltModifier;
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, keycode, 0, state, text);
    // Falls back to the window when nothing has focus, as after an accepted shortcut takes focus
    // from the field.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QCoreApplication::sendEvent(target, &event);
  }

  // Reads the raw value under GlobalShortcuts_openTray. nullopt means the value is absent, which
  // tells a cleared or never-saved shortcut apart from a stored one.
  std::optional<QString> storedText() {
    const DefaultsValue value = store.value(QStringLiteral("GlobalShortcuts_openTray"));
    if (value.isAbsent()) return std::nullopt;
    return value.string;
  }

  // Its raw value openTray is the suffix of the store key that storedText reads.
  const Name name{QStringLiteral("openTray")};
  CountingBeeper beeper;
  ScriptedPresenter presenter;
  std::unique_ptr<QWidget> window;
  Recorder* recorder = nullptr;
  QLineEdit* next = nullptr;
  std::vector<bool> activity;
  std::vector<std::optional<Shortcut>> changes;
  QMetaObject::Connection connection;
};

TEST_F(RecorderTest, StartsOnAUserOrProgramFocusButNotOnWindowActivation) {
  const std::vector<std::pair<Qt::FocusReason, bool>> cases{
      {Qt::MouseFocusReason, true},         {Qt::TabFocusReason, true},
      {Qt::BacktabFocusReason, true},       {Qt::OtherFocusReason, true},
      {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
      {Qt::ShortcutFocusReason, false}};
  for (const auto& [reason, starts] : cases) {
    next->setFocus();
    field().setFocus(reason);
    EXPECT_EQ(field().isRecording(), starts) << reason;
    EXPECT_EQ(isPaused(), starts) << reason;
  }
  // Four starting reasons give four true/false pairs, each false coming when the next pass focuses
  // next. The three other reasons log nothing.
  EXPECT_THAT(activity, ElementsAre(true, false, true, false, true, false, true, false));
}

// Window activation can give the field focus without recording. No focus change will follow, so a
// left press has to start recording itself.
TEST_F(RecorderTest, ALeftPressStartsRecordingInAFieldThatAlreadyHasFocus) {
  field().setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_FALSE(field().isRecording());
  const QPointF centre = field().rect().center();
  // The press is sent straight to the field at its centre, with the global position mapped from
  // the same point.
  QMouseEvent click(QEvent::MouseButtonPress, centre, field().mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&field(), &click);
  EXPECT_TRUE(field().isRecording());
  EXPECT_EQ(field().placeholderText(), QStringLiteral("Type the keys…"));
}

TEST_F(RecorderTest, AcceptsAShortcutStoresItAndEndsRecording) {
  startRecording();
  EXPECT_EQ(field().placeholderText(), QStringLiteral("Type the keys…"));
  EXPECT_TRUE(isPaused());
  // Control and Alt each arrive as modifier presses that pass. J carries Num Lock in its state,
  // which must not reach the stored value: carbonModifiers 6144 is 0x1800, the same as
  // Shortcut::decoded(38, 0x1800).
  press(Qt::Key_Control, 37, 0);
  press(Qt::Key_Alt, 64, ctrlState);
  press(Qt::Key_J, jKey, ctrlState | altState | numLockState);
  EXPECT_EQ(storedText(), QStringLiteral(R"({"carbonKeyCode":38,"carbonModifiers":6144})"));
  EXPECT_THAT(changes, ElementsAre(Shortcut::decoded(38, 0x1800)));
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+J"));
  EXPECT_FALSE(field().isRecording());
  // Accepting gives up focus and lifts the pause, and the placeholder returns to its idle text.
  EXPECT_FALSE(field().hasFocus());
  EXPECT_FALSE(isPaused());
  EXPECT_EQ(field().placeholderText(), QStringLiteral("Click to record"));
  EXPECT_EQ(beeper.beeps, 0);
  EXPECT_THAT(activity, ElementsAre(true, false));
}

// Key presses exactly as X delivers them on us,ru with each usual layout switch
// option (xev's keycodes and states): the second modifier of a switch arrives
// as ISO_Next_Group and is missing from the key's state, yet it is held.
TEST_F(RecorderTest, RecordsTheModifiersHeldThoughTheLayoutSwitchTakesOne) {
  // One press as xev shows it: the Qt key, the X keycode and the X state before the key.
  struct Press {
    int qtKey;
    quint32 keycode;
    quint32 state;
  };
  // Local keycodes for this test. Per the expected shortcuts, uKey 30 records as key code 32 and
  // kKey 45 as 40.
  constexpr quint32 ctrlKey = 37, altKey = 64, shiftKey = 50, kKey = 45, uKey = 30;
  // The swallowed modifier arrives as Key_unknown, and its bit is missing from the next key's
  // state, yet it is recorded. For example, under grp:ctrl_alt_toggle, Control then Alt then K
  // with ctrlState alone records 0x1800. Combinations an option does not swallow arrive with both
  // bits and record the same.
  const struct {
    const char* options;
    std::vector<Press> presses;
    Shortcut recorded;
  } cases[] = {
      {"grp:ctrl_alt_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_unknown, altKey, ctrlState}, {Qt::Key_K, kKey, ctrlState}},
       Shortcut::decoded(40, 0x1800)},
      {"grp:ctrl_alt_toggle",
       {{Qt::Key_Alt, altKey, 0}, {Qt::Key_unknown, ctrlKey, altState}, {Qt::Key_K, kKey, altState}},
       Shortcut::decoded(40, 0x1800)},
      {"grp:ctrl_alt_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_Shift, shiftKey, ctrlState},
        {Qt::Key_U, uKey, ctrlState | shiftState}},
       Shortcut::decoded(32, 0x1200)},
      {"grp:ctrl_shift_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_unknown, shiftKey, ctrlState}, {Qt::Key_U, uKey, ctrlState}},
       Shortcut::decoded(32, 0x1200)},
      {"grp:ctrl_shift_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_Alt, altKey, ctrlState},
        {Qt::Key_K, kKey, ctrlState | altState}},
       Shortcut::decoded(40, 0x1800)},
      {"grp:alt_shift_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_Alt, altKey, ctrlState},
        {Qt::Key_K, kKey, ctrlState | altState}},
       Shortcut::decoded(40, 0x1800)},
      {"grp:alt_shift_toggle",
       {{Qt::Key_Control, ctrlKey, 0}, {Qt::Key_Shift, shiftKey, ctrlState},
        {Qt::Key_U, uKey, ctrlState | shiftState}},
       Shortcut::decoded(32, 0x1200)},
  };
  for (const auto& c : cases) {
    // The layout changes per row. Each accepted shortcut ends recording, so startRecording
    // refocuses the same field.
    layout.setLayouts(QStringLiteral("us,ru"), {}, 0, QString::fromLatin1(c.options));
    startRecording();
    for (const Press& p : c.presses) {
      // Storing a shortcut before the last press would end recording early. This assertion names
      // the keycode that arrived too late.
      ASSERT_TRUE(field().isRecording()) << c.options << " stored before key " << p.keycode;
      press(p.qtKey, p.keycode, p.state);
    }
    // Each row overwrites the shortcut under name, so only this row's result is compared.
    EXPECT_EQ(getShortcut(name), c.recorded) << c.options;
    EXPECT_FALSE(field().isRecording()) << c.options;
  }
  EXPECT_EQ(beeper.beeps, 0);
}

// A modifier released before the key no longer counts.
TEST_F(RecorderTest, AReleasedModifierKeyNoLongerCounts) {
  // The swallowed Alt is pressed as Key_unknown and then released before K. K's state holds only
  // Control, and the result 0x1000 shows the earlier Alt press is forgotten.
  layout.setLayouts(QStringLiteral("us,ru"), {}, 0, QStringLiteral("grp:ctrl_alt_toggle"));
  startRecording();
  press(Qt::Key_Control, 37, 0);
  press(Qt::Key_unknown, 64, ctrlState);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::ControlModifier, 64, 0, ctrlState);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
  press(Qt::Key_K, 45, ctrlState);
  EXPECT_EQ(getShortcut(name), Shortcut::decoded(40, 0x1000));
}

TEST_F(RecorderTest, BeepsAtKeysThatNeedModifiersAndRecordsOn) {
  startRecording();
  // A letter alone, the letter with Shift, and Backtab each beep, giving three beeps. Recording
  // goes on with nothing shown or stored.
  press(Qt::Key_A, aKey, 0, QStringLiteral("a"));
  press(Qt::Key_A, aKey, shiftState, QStringLiteral("A"));
  press(Qt::Key_Backtab, tabKey, shiftState);
  EXPECT_EQ(beeper.beeps, 3);
  EXPECT_TRUE(field().isRecording());
  EXPECT_EQ(field().text(), QString());
  EXPECT_EQ(storedText(), std::nullopt);
}

TEST_F(RecorderTest, RecordsFunctionKeysWithoutModifiers) {
  // Every row is sent as Qt::Key_F5, so only the X keycode decides the key: keycode 191 records as
  // 105, like the F13 row of the rule table.
  const std::vector<std::tuple<quint32, quint32, Shortcut>> cases{
      {f5Key, 0, Shortcut::decoded(96, 0)},
      {f5Key, shiftState, Shortcut::decoded(96, 0x200)},
      {f13Key, 0, Shortcut::decoded(105, 0)}};
  // Each accepted function key ends recording, so recording is restarted on every pass.
  for (const auto& [keycode, state, shortcut] : cases) {
    startRecording();
    press(Qt::Key_F5, keycode, state);
    EXPECT_EQ(getShortcut(name), shortcut);
  }
  EXPECT_EQ(beeper.beeps, 0);
}

TEST_F(RecorderTest, EscapeEndsRecordingAndKeepsTheStoredShortcut) {
  saveShortcut(Shortcut::decoded(40, 0x1800), name);
  startRecording();
  // Escape cancels. changes stays empty, and the field shows the stored shortcut again.
  press(Qt::Key_Escape, escapeKey, 0);
  EXPECT_FALSE(field().isRecording());
  EXPECT_EQ(getShortcut(name), Shortcut::decoded(40, 0x1800));
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+K"));
  EXPECT_THAT(changes, IsEmpty());
}

TEST_F(RecorderTest, TabEndsRecordingAndMovesTheFocusOn) {
  startRecording();
  // Tab's verdict is endAndPass: recording ends and the key is passed on, which moves focus to
  // next.
  press(Qt::Key_Tab, tabKey, 0);
  EXPECT_FALSE(field().isRecording());
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(beeper.beeps, 0);
}

TEST_F(RecorderTest, BackspaceClearsAShownShortcutAndRecordingGoesOn) {
  saveShortcut(Shortcut::decoded(40, 0x1800), name);
  startRecording();
  // The clear button is the field's QToolButton child. The fade check below relies on its opacity
  // property.
  auto* clearButton = field().findChild<QToolButton*>();
  ASSERT_NE(clearButton, nullptr);
  ASSERT_TRUE(clearButton->property("opacity").isValid());
  press(Qt::Key_Backspace, backspaceKey, 0);
  EXPECT_EQ(storedText(), std::nullopt);
  EXPECT_THAT(changes, ElementsAre(std::nullopt));
  EXPECT_EQ(field().text(), QString());
  // The button fades out.
  QElapsedTimer fading;
  fading.start();
  // Polls the event loop in 20 ms slices for at most 5 s until the fade reaches 0, so a stuck
  // animation fails rather than hangs.
  while (clearButton->property("opacity").toReal() > 0 && fading.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(clearButton->property("opacity").toReal(), 0);
  EXPECT_TRUE(field().isRecording());
  // Nothing shown: nothing to clear.
  const int writes = store.writes;
  press(Qt::Key_Backspace, backspaceKey, 0);
  EXPECT_EQ(store.writes, writes);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(RecorderTest, TheClearButtonClearsAndStartsRecording) {
  saveShortcut(Shortcut::decoded(40, 0x1800), name);
  auto* clear = field().findChild<QToolButton*>();
  ASSERT_NE(clear, nullptr);
  // The button is visible only because a shortcut is shown. A click clears it and starts recording
  // without any earlier focus.
  ASSERT_TRUE(clear->isVisibleTo(&field()));
  clear->click();
  EXPECT_EQ(storedText(), std::nullopt);
  EXPECT_THAT(changes, ElementsAre(std::nullopt));
  EXPECT_TRUE(field().isRecording());
}

TEST_F(RecorderTest, AShortcutOfTheTrayMenuIsRefusedWithTheItemsTitle) {
  QMenu tray;
  // The item's title carries an & mnemonic, which the alert message leaves out.
  tray.addAction(QStringLiteral("&Quit Velquin"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  setMainMenus({&tray});
  startRecording();
  press(Qt::Key_Q, qKey, ctrlState);
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(presenter.alerts[0].messageKey, QStringLiteral("keyboard_shortcut_used_by_menu_item"));
  EXPECT_EQ(presenter.alerts[0].message,
            QStringLiteral("The menu item “Quit Velquin” already uses this shortcut."));
  EXPECT_EQ(storedText(), std::nullopt);
  EXPECT_TRUE(field().isRecording());
  // Refusing ends recording and starts it again, so false then true follow the first start.
  EXPECT_THAT(activity, ElementsAre(true, false, true));
}

TEST_F(RecorderTest, AShortcutAnotherProgramHoldsIsKeptOnlyWhenTheUserInsists) {
  const Shortcut ctrlAltT = Shortcut::decoded(17, 0x1800);
  setSystemShortcuts({ctrlAltT});
  // The first press is answered with firstButton (OK): it is refused and recording goes on. The
  // second press is answered with secondButton (Keep It Anyway): the shortcut is stored and
  // recording ends, with two alerts in all.
  presenter.answers = {AlertResponse::firstButton, AlertResponse::secondButton};
  startRecording();
  press(Qt::Key_T, tKey, ctrlState | altState);
  EXPECT_EQ(storedText(), std::nullopt);
  EXPECT_TRUE(field().isRecording());
  press(Qt::Key_T, tKey, ctrlState | altState);
  EXPECT_EQ(getShortcut(name), ctrlAltT);
  EXPECT_FALSE(field().isRecording());
  ASSERT_EQ(presenter.alerts.size(), 2u);
  const Alert& alert = presenter.alerts[0];
  EXPECT_EQ(alert.messageKey, QStringLiteral("keyboard_shortcut_used_by_system"));
  EXPECT_EQ(alert.message, QStringLiteral("Another program already uses this shortcut."));
  EXPECT_EQ(alert.informativeText,
            QStringLiteral("Change it in that program's settings, or choose another one here."));
  EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Keep It Anyway")}));
}

TEST_F(RecorderTest, AMouseReleaseEndsRecordingOnlyBeyondThreePixelsOutside) {
  startRecording();
  const auto release = [&](int dx) {
    // The release lies dx pixels right of the field's last column. dx 3 keeps recording, and dx 5,
    // two pixels further out, ends it.
    const QPoint global = field().mapToGlobal(QPoint(field().width() - 1 + dx, 5));
    QMouseEvent event(QEvent::MouseButtonRelease, window->mapFromGlobal(global), global,
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The event goes to the window at the mapped position, not to the field, since the pointer is
    // outside the field.
    QCoreApplication::sendEvent(window.get(), &event);
    return event.isAccepted();
  };
  release(3);  // 2 pixels beyond the edge
  EXPECT_TRUE(field().isRecording());
  release(5);
  EXPECT_FALSE(field().isRecording());
}

TEST_F(RecorderTest, FollowsItsNameAndNotOthers) {
  // The field shows the shortcut saved under its own name. A save under other leaves it as it was.
  saveShortcut(Shortcut::decoded(40, 0x1800), name);
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+K"));
  const Name other(QStringLiteral("other"));
  saveShortcut(Shortcut::decoded(38, 0x1800), other);
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+K"));
  // Switching the name shows other's shortcut at once, and clearing other empties the field.
  field().setShortcutName(other);
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+J"));
  setShortcut(std::nullopt, other);
  EXPECT_EQ(field().text(), QString());
}

TEST_F(RecorderTest, NeverTakesTypedTextAndShowsNoCaret) {
  // The field has focus without recording here, and a typed letter still adds no text.
  field().setFocus(Qt::ActiveWindowFocusReason);
  press(Qt::Key_A, aKey, 0, QStringLiteral("a"));
  EXPECT_EQ(field().text(), QString());
  // A text cursor width of 0 from the field's style is how the missing caret is checked.
  EXPECT_EQ(field().style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &field()), 0);
}

TEST_F(RecorderTest, IsAtLeast130WideAndGrowsToFitItsShortcut) {
  EXPECT_EQ(field().minimumSizeHint().width(), RecorderControl::minimumWidth);
  const int idle = field().sizeHint().width();
  EXPECT_GE(idle, RecorderControl::minimumWidth);
  // Key code 49 with all four modifier bits gives the longest text here, which must widen the size
  // hint past the idle width.
  saveShortcut(Shortcut::decoded(49, 0x1000 | 0x800 | 0x200 | 0x100), name);
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+Shift+Super+Space"));
  EXPECT_GT(field().sizeHint().width(), idle);
}

TEST_F(RecorderTest, LeavingTheWindowOrGoingAwayEndsRecording) {
  startRecording();
  // Destroying the window ends recording and lifts the pause, logging false after the start.
  window.reset();
  EXPECT_FALSE(isPaused());
  EXPECT_THAT(activity, ElementsAre(true, false));
}

TEST_F(RecorderTest, WarnsWhileAnotherProgramHoldsTheStoredShortcut) {
  const Shortcut ctrlAltK = Shortcut::decoded(40, 0x1800);
  // The backend refuses the combination before it is saved, so the warning appears as soon as the
  // shortcut is shown.
  backend.refuse(ctrlAltK, {10});
  saveShortcut(ctrlAltK, name);
  EXPECT_EQ(field().text(), QStringLiteral("Ctrl+Alt+K"));
  EXPECT_TRUE(recorder->unavailableWarning().isVisibleTo(recorder));
  EXPECT_EQ(recorder->unavailableWarning().text(),
            QStringLiteral("Another program holds this shortcut, so it does nothing for now."));
  backend.accept(ctrlAltK);
  startRecording();
  // Recording the same combination again after the backend accepts it hides the warning.
  press(Qt::Key_K, 45, ctrlState | altState);
  EXPECT_FALSE(recorder->unavailableWarning().isVisibleTo(recorder));
}

// present runs a modal box with its own event loop. The checks and the click are queued on a zero
// timer that fires inside that loop; if no modal box is found, the lambda returns and EXPECT_NE
// fails.
TEST(MessageBoxAlertTest, AnswersWhichButtonTheUserPressed) {
  testing::application();
  QWidget window;
  window.show();
  const Alert alert{QStringLiteral("keyboard_shortcut_used_by_system"), QStringLiteral("Held"),
                    QStringLiteral("Change it"), {QStringLiteral("OK"), QStringLiteral("Keep It Anyway")}};
  for (const auto& [button, expected] :
       {std::pair{0, AlertResponse::firstButton}, std::pair{1, AlertResponse::secondButton}}) {
    QMessageBox* shown = nullptr;
    // An init-capture copies button, because a structured binding cannot be captured by name
    // before C++20.
    QTimer::singleShot(0, [&, button = button] {
      shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!shown) return;
      EXPECT_EQ(shown->text(), QStringLiteral("Held"));
      EXPECT_EQ(shown->informativeText(), QStringLiteral("Change it"));
      EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
      EXPECT_EQ(shown->defaultButton()->text(), QStringLiteral("OK"));
      // Clicks the box's button whose text matches alert.buttons[button], so button 0 must answer
      // firstButton and button 1 secondButton.
      for (QAbstractButton* candidate : shown->buttons())
        if (candidate->text() == alert.buttons[button]) candidate->click();
    });
    EXPECT_EQ(alertPresenter().present(&window, alert), expected);
    EXPECT_NE(shown, nullptr);
  }
}

}  // namespace
}  // namespace GlobalShortcuts
