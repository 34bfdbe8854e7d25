// SPDX-License-Identifier: GPL-3.0-or-later
// The module's notifications, one object for the process (GUI thread). A slot's
// change is announced once per save, per clearing of a readable shortcut and per
// reset; enabling, disabling and attaching actions announce nothing. The
// recorder emits recorderActiveStatusDidChange when it starts or stops recording.
// registrationStatusChanged tells that a name's stored shortcut became live, was
// refused, was dropped or was taken back. keyboardLayoutDidChange tells that the
// keyboard layout the descriptions read (its keymap or its active group) changed,
// so a shortcut shown as text may read differently now.
#pragma once

#include <QObject>

#include "GlobalShortcuts/Name.h"

namespace GlobalShortcuts {

// The notifications' names and the keys of what they carry.
inline constexpr char shortcutByNameDidChangeNotification[] =
    "GlobalShortcuts_shortcutByNameDidChange";
inline constexpr char shortcutByNameDidChangeNameKey[] = "name";
inline constexpr char recorderActiveStatusDidChangeNotification[] =
    "GlobalShortcuts_recorderActiveStatusDidChange";
inline constexpr char recorderActiveStatusDidChangeIsActiveKey[] = "isActive";

class ShortcutCenter : public QObject {
  Q_OBJECT

 public:
  static ShortcutCenter& instance();

 signals:
  void shortcutByNameDidChange(const GlobalShortcuts::Name& name);
  void recorderActiveStatusDidChange(bool isActive);
  void registrationStatusChanged(const GlobalShortcuts::Name& name);
  void keyboardLayoutDidChange();

 private:
  ShortcutCenter() = default;
};

}  // namespace GlobalShortcuts
