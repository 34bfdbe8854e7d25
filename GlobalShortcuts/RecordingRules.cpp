// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/RecordingRules.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <utility>

#include "GlobalShortcuts/Key.h"
#include "GlobalShortcuts/KeyCodeMap.h"
#include "GlobalShortcuts/KeyEvent.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/ModifierKeys.h"

namespace GlobalShortcuts {
namespace {

// Bits 16 to 31 except Caps Lock and Numeric Pad.
constexpr std::uint64_t anyModifierMask = 0xFFDE0000;
// The same, also without Shift and Function: what remains is Ctrl, Alt or Super.
constexpr std::uint64_t commandModifierMask = 0xFF5C0000;

// Qt keys counted as modifier keys whatever their keycode, including the lock keys and
// Mode_switch.
constexpr std::array qtModifierKeys{Qt::Key_Shift,    Qt::Key_Control, Qt::Key_Alt,
                                  Qt::Key_Meta,     Qt::Key_Super_L, Qt::Key_Super_R,
                                  Qt::Key_Hyper_L,  Qt::Key_Hyper_R, Qt::Key_AltGr,
                                  Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_Mode_switch};

// The only keys that may be recorded without Ctrl, Alt or Super.
constexpr std::array recordableFunctionKeys{
    Key::f1,  Key::f2,  Key::f3,  Key::f4,  Key::f5,  Key::f6,  Key::f7,
    Key::f8,  Key::f9,  Key::f10, Key::f11, Key::f12, Key::f13, Key::f14,
    Key::f15, Key::f16, Key::f17, Key::f18, Key::f19, Key::f20};

// Qt keys of synthetic events (no X keycode) and their virtual key codes.
constexpr std::pair<int, Key> qtKeys[] = {
    {Qt::Key_A, Key::a}, {Qt::Key_B, Key::b}, {Qt::Key_C, Key::c}, {Qt::Key_D, Key::d},
    {Qt::Key_E, Key::e}, {Qt::Key_F, Key::f}, {Qt::Key_G, Key::g}, {Qt::Key_H, Key::h},
    {Qt::Key_I, Key::i}, {Qt::Key_J, Key::j}, {Qt::Key_K, Key::k}, {Qt::Key_L, Key::l},
    {Qt::Key_M, Key::m}, {Qt::Key_N, Key::n}, {Qt::Key_O, Key::o}, {Qt::Key_P, Key::p},
    {Qt::Key_Q, Key::q}, {Qt::Key_R, Key::r}, {Qt::Key_S, Key::s}, {Qt::Key_T, Key::t},
    {Qt::Key_U, Key::u}, {Qt::Key_V, Key::v}, {Qt::Key_W, Key::w}, {Qt::Key_X, Key::x},
    {Qt::Key_Y, Key::y}, {Qt::Key_Z, Key::z},
    {Qt::Key_0, Key::zero}, {Qt::Key_1, Key::one}, {Qt::Key_2, Key::two},
    {Qt::Key_3, Key::three}, {Qt::Key_4, Key::four}, {Qt::Key_5, Key::five},
    {Qt::Key_6, Key::six}, {Qt::Key_7, Key::seven}, {Qt::Key_8, Key::eight},
    {Qt::Key_9, Key::nine},
    {Qt::Key_Equal, Key::equal}, {Qt::Key_Minus, Key::minus},
    {Qt::Key_BracketRight, Key::rightBracket}, {Qt::Key_BracketLeft, Key::leftBracket},
    {Qt::Key_Apostrophe, Key::quote}, {Qt::Key_Semicolon, Key::semicolon},
    {Qt::Key_Backslash, Key::backslash}, {Qt::Key_Comma, Key::comma},
    {Qt::Key_Slash, Key::slash}, {Qt::Key_Period, Key::period},
    {Qt::Key_QuoteLeft, Key::backtick},
    {Qt::Key_Return, Key::return_}, {Qt::Key_Enter, Key::keypadEnter},
    {Qt::Key_Tab, Key::tab}, {Qt::Key_Backtab, Key::tab}, {Qt::Key_Space, Key::space},
    {Qt::Key_Backspace, Key::delete_}, {Qt::Key_Delete, Key::deleteForward},
    {Qt::Key_Escape, Key::escape}, {Qt::Key_Insert, Key::help},
    {Qt::Key_Home, Key::home}, {Qt::Key_End, Key::end},
    {Qt::Key_PageUp, Key::pageUp}, {Qt::Key_PageDown, Key::pageDown},
    {Qt::Key_Left, Key::leftArrow}, {Qt::Key_Right, Key::rightArrow},
    {Qt::Key_Up, Key::upArrow}, {Qt::Key_Down, Key::downArrow},
    {Qt::Key_F1, Key::f1}, {Qt::Key_F2, Key::f2}, {Qt::Key_F3, Key::f3},
    {Qt::Key_F4, Key::f4}, {Qt::Key_F5, Key::f5}, {Qt::Key_F6, Key::f6},
    {Qt::Key_F7, Key::f7}, {Qt::Key_F8, Key::f8}, {Qt::Key_F9, Key::f9},
    {Qt::Key_F10, Key::f10}, {Qt::Key_F11, Key::f11}, {Qt::Key_F12, Key::f12},
    {Qt::Key_F13, Key::f13}, {Qt::Key_F14, Key::f14}, {Qt::Key_F15, Key::f15},
    {Qt::Key_F16, Key::f16}, {Qt::Key_F17, Key::f17}, {Qt::Key_F18, Key::f18},
    {Qt::Key_F19, Key::f19}, {Qt::Key_F20, Key::f20},
    {Qt::Key_VolumeUp, Key::volumeUp}, {Qt::Key_VolumeDown, Key::volumeDown},
    {Qt::Key_VolumeMute, Key::mute},
};

// Linear search through qtKeys; a Qt key missing from the table answers nullopt, which the rules
// later turn into a beep.
std::optional<std::int64_t> codeOfQtKey(int qtKey) {
  for (const auto& [key, code] : qtKeys) {
    if (key == qtKey) return code.rawValue;
  }
  return std::nullopt;
}

}  // namespace

// A non-zero nativeScanCode marks a real X event; zero means a synthetic event, whose code and
// flags come from the Qt key and modifiers instead.
RecordedKey recordedKey(const QKeyEvent& event, std::span<const std::uint32_t> heldModifierKeys) {
  RecordedKey key;
  key.isModifierKey =
      std::find(qtModifierKeys.begin(), qtModifierKeys.end(), event.key()) != qtModifierKeys.end();
  if (event.nativeScanCode() != 0) {
    // ORed with the Qt test, so a key counts as a modifier if either Qt or the keyboard map says
    // so, e.g. a keycode mapped to a group switch.
    key.isModifierKey = key.isModifierKey || isModifierKey(event.nativeScanCode());
    key.keyCode = KeyCodeMap::keyCode(event.nativeScanCode());
    // The modifiers of the held modifier keys are ORed into the X state, so a held key that the
    // keymap turned into a group switch still shows its modifier in the flags.
    key.flags = cocoaFlagsFromX(event.nativeModifiers() | modifiersOfKeys(heldModifierKeys));
  } else {
    key.keyCode = codeOfQtKey(event.key());
    key.flags = cocoaFlagsFromQt(event.modifiers());
    // OR is idempotent, so a Backtab that already carries Shift is unchanged.
    if (event.key() == Qt::Key_Backtab) key.flags |= CocoaFlags::shift;
  }
  // The keypad modifier applies in both branches, so Enter on the keypad gets Numeric Pad whether
  // the event came from X or was synthetic.
  if (event.modifiers().testFlag(Qt::KeypadModifier)) key.flags |= CocoaFlags::numericPad;
  return key;
}

// The tests run in a fixed order and the first match wins; moving one changes the verdict of keys
// that match several.
KeyRule classifyRecordedKey(const RecordedKey& key) {
  using Verdict = KeyRule::Verdict;
  if (key.isModifierKey) return {Verdict::passModifier, std::nullopt};
  // Caps Lock and Numeric Pad lie outside the mask, so Tab with Caps Lock on still counts as
  // unmodified and ends recording.
  const bool noModifiers = (key.flags.rawValue & anyModifierMask) == 0;
  if (noModifiers && key.keyCode == Key::tab.rawValue) return {Verdict::endAndPass, std::nullopt};
  if (noModifiers && key.keyCode == Key::escape.rawValue) return {Verdict::cancel, std::nullopt};
  // Only unmodified Backspace or Delete clear; Shift+Backspace falls through to the later tests
  // and beeps, having no Ctrl, Alt or Super and not being F1…F20.
  if (noModifiers && (key.keyCode == Key::delete_.rawValue ||
                      key.keyCode == Key::deleteForward.rawValue))
    return {Verdict::clear, std::nullopt};
  // A key with no virtual key code cannot be stored, so it only beeps.
  if (!key.keyCode) return {Verdict::beep, std::nullopt};
  // Without Ctrl, Alt or Super only F1…F20 may be recorded: F5 alone or with Shift goes on to
  // become a candidate, Shift+A beeps.
  if ((key.flags.rawValue & commandModifierMask) == 0 &&
      std::find(recordableFunctionKeys.begin(), recordableFunctionKeys.end(), Key(*key.keyCode)) ==
          recordableFunctionKeys.end())
    return {Verdict::beep, std::nullopt};
  // fromEvent drops the Function flag, so F5 with Function is stored the same as plain F5.
  std::optional<Shortcut> shortcut =
      Shortcut::fromEvent(KeyEvent{KeyEvent::Type::keyDown, *key.keyCode, key.flags});
  if (!shortcut) return {Verdict::beep, std::nullopt};
  return {Verdict::candidate, shortcut};
}

}  // namespace GlobalShortcuts
