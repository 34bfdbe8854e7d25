// SPDX-License-Identifier: GPL-3.0-or-later
// One key combination: a virtual key code (the numbering of Key) and a modifier
// mask in the stored numbering (Command 0x100, Shift 0x200, Option 0x800, Control
// 0x1000, Function 0x20000). Two shortcuts are equal when both fields are.
//
// The constructors that take a mask keep only those five bits; decoding a stored
// value keeps the mask exactly as it was written. Both fields are 64-bit, so a
// hand-edited stored value cannot overflow them.
//
// The stored form is the compact JSON text {"carbonKeyCode":N,"carbonModifiers":M};
// decoding requires both members as integral numbers (40.0 counts as 40) and
// ignores any other member.
//
// description() is the text a user sees: modifier words ("Ctrl+", "Alt+",
// "Shift+", "Super+", "Fn+") followed by the key's symbol or, for an ordinary key,
// the character it types on the user's keyboard layout, title-cased; "\uFFFD"
// when the layout types nothing there. Everything here runs on the GUI thread.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "GlobalShortcuts/CocoaFlags.h"
#include "GlobalShortcuts/Key.h"

class QAction;
class QKeySequence;
class QMenu;

namespace GlobalShortcuts {

class Name;
struct KeyEvent;

struct Shortcut {
  // Keeps `carbonKeyCode` and the five shortcut bits of `carbonModifiers`.
  Shortcut(std::int64_t carbonKeyCode, std::int64_t carbonModifiers);
  // A key with modifier flags (none by default).
  explicit Shortcut(Key key, CocoaFlags modifiers = {});

  // The shortcut exactly as stored: the mask is not normalised.
  static Shortcut decoded(std::int64_t carbonKeyCode, std::int64_t carbonModifiers);
  // The stored form's text, compact JSON with sorted members.
  QString encoded() const;
  // Reads the stored form's text; none for anything that is not one JSON object
  // with two integral numbers "carbonKeyCode" and "carbonModifiers".
  static std::optional<Shortcut> decode(const QString& text);

  // The shortcut of a key press or release, without the Function flag; none for
  // any other event.
  static std::optional<Shortcut> fromEvent(const KeyEvent& event);
  // The shortcut stored for `name`, as getShortcut(name).
  static std::optional<Shortcut> fromName(const Name& name);

  std::int64_t carbonKeyCode;
  std::int64_t carbonModifiers;

  CocoaFlags cocoaModifiers() const;
  QString description() const;

  // The key sequence a QAction needs to fire on this combination; none for keypad
  // keys, for keys the layout types nothing on, and for shortcuts with Function.
  std::optional<QKeySequence> keySequence() const;
  // The first action of `menu` (depth first, submenus included) whose shortcut is
  // this combination; nullptr when none is.
  QAction* conflictingMenuItem(const QMenu* menu) const;
  // conflictingMenuItem over the menus given to setMainMenus, in their order.
  QAction* conflictingMainMenuItem() const;

  // Whether a sandboxed process on macOS 15.0 or 15.1 refuses this shortcut: Option
  // is its only modifier apart from Shift.
  bool isBlockedBySandbox(int osMajorVersion, int osMinorVersion, bool sandboxed) const;
  // The same for the running system, which is never one of those versions here.
  bool isBlockedBySandbox() const;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;

 private:
  struct Raw {};
  Shortcut(Raw, std::int64_t carbonKeyCode, std::int64_t carbonModifiers)
      : carbonKeyCode(carbonKeyCode), carbonModifiers(carbonModifiers) {}
};

// Whether the process runs in an application sandbox: the environment holds
// APP_SANDBOX_CONTAINER_ID. Read once.
bool isSandboxed();

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0) noexcept {
  return ::qHashMulti(seed, shortcut.carbonKeyCode, shortcut.carbonModifiers);
}

}  // namespace GlobalShortcuts

template <>
struct std::hash<GlobalShortcuts::Shortcut> {
  size_t operator()(const GlobalShortcuts::Shortcut& shortcut) const noexcept {
    return GlobalShortcuts::qHash(shortcut);
  }
};
