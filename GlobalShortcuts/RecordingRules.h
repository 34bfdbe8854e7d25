// SPDX-License-Identifier: GPL-3.0-or-later
// What a key press means to a recorder that records, decided before any conflict
// test. The key is read from the toolkit's event: its virtual key code from the X
// keycode (nativeScanCode) through KeyCodeMap, or, for a synthetic event without
// one, from its Qt key; its flags from the X state (nativeModifiers), or from the
// Qt modifiers of a synthetic event; a keypad key adds Numeric Pad. Backtab is Tab
// with Shift.
//
// A modifier key is one whose keycode has a modifier's or a group switch's role
// in the keyboard map (ModifierKeys.h), whatever symbol this press gives, or one
// whose Qt key is a modifier (a synthetic event). The modifiers of the modifier
// keys held down (`heldModifierKeys`, X keycodes) join the X state's: a keymap may
// turn a held modifier key into a group switch (with grp:ctrl_alt_toggle, Alt
// pressed after Control gives ISO_Next_Group, and K then arrives with Control
// alone), yet the user holds Control and Alt.
//
// The rules, first match wins ("no modifiers": none apart from Caps Lock and
// Numeric Pad):
//   a modifier key itself (Shift, Ctrl, Alt, Super, Hyper, AltGr, the locks, a
//   layout switch)                                                 pass
//   Tab without modifiers                                         end, pass it on
//   Escape without modifiers                                      cancel
//   Backspace or Delete without modifiers                         clear
//   no Ctrl, Alt or Super, and not F1…F20                         beep
//   a key without a code, or nothing to make a shortcut of        beep
//   anything else                                                 a candidate
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "GlobalShortcuts/CocoaFlags.h"
#include "GlobalShortcuts/Shortcut.h"

class QKeyEvent;

namespace GlobalShortcuts {

struct RecordedKey {
  bool isModifierKey = false;
  std::optional<std::int64_t> keyCode;
  CocoaFlags flags;
};

RecordedKey recordedKey(const QKeyEvent& event,
                        std::span<const std::uint32_t> heldModifierKeys = {});

struct KeyRule {
  enum class Verdict { passModifier, endAndPass, cancel, clear, beep, candidate };
  Verdict verdict;
  std::optional<Shortcut> shortcut;  // the candidate
};

KeyRule classifyRecordedKey(const RecordedKey& key);

}  // namespace GlobalShortcuts
