// SPDX-License-Identifier: GPL-3.0-or-later
// What a key press means to a recorder that records, decided before any conflict
// test. The key is read from the toolkit's event: its virtual key code from the X
// keycode (nativeScanCode) through KeyCodeMap, or, for a synthetic event without
// one, from its Qt key; its flags from the X state (nativeModifiers), or from the
// Qt modifiers of a synthetic event; a keypad key adds Numeric Pad. Backtab is Tab
// with Shift.
//
// The rules, first match wins ("no modifiers": none apart from Caps Lock and
// Numeric Pad):
//   a modifier key itself (Shift, Ctrl, Alt, Super, Hyper, AltGr, the locks)  pass
//   Tab without modifiers                                         end, pass it on
//   Escape without modifiers                                      cancel
//   Backspace or Delete without modifiers                         clear
//   no Ctrl, Alt or Super, and not F1…F20                         beep
//   a key without a code, or nothing to make a shortcut of        beep
//   anything else                                                 a candidate
#pragma once

#include <optional>

#include "GlobalShortcuts/CocoaFlags.h"
#include "GlobalShortcuts/Shortcut.h"

class QKeyEvent;

namespace GlobalShortcuts {

struct RecordedKey {
  bool isModifierKey = false;
  std::optional<std::int64_t> keyCode;
  CocoaFlags flags;
};

RecordedKey recordedKey(const QKeyEvent& event);

struct KeyRule {
  enum class Verdict { passModifier, endAndPass, cancel, clear, beep, candidate };
  Verdict verdict;
  std::optional<Shortcut> shortcut;  // the candidate
};

KeyRule classifyRecordedKey(const RecordedKey& key);

}  // namespace GlobalShortcuts
