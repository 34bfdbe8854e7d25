// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/SystemShortcuts.h"

#include <algorithm>

#include "GlobalShortcuts/Key.h"

namespace GlobalShortcuts {
namespace {

struct SystemShortcutState {
  std::vector<Shortcut> shortcuts;
  HeldElsewhereTest heldElsewhere;
};

// Created on first use and shared by all functions here.
SystemShortcutState& state() {
  static SystemShortcutState instance;
  return instance;
}

}  // namespace

const std::vector<Shortcut>& systemShortcuts() { return state().shortcuts; }

void setSystemShortcuts(std::vector<Shortcut> shortcuts) {
  state().shortcuts = std::move(shortcuts);
}

void setHeldElsewhereTest(HeldElsewhereTest test) { state().heldElsewhere = std::move(test); }

// F12 with no modifiers is excluded before either check, so neither the list nor the test can
// claim it.
bool isSystemShortcut(const Shortcut& shortcut) {
  if (shortcut == Shortcut(Key::f12)) return false;
  const auto& listed = state().shortcuts;
  if (std::find(listed.begin(), listed.end(), shortcut) != listed.end()) return true;
  // With no test installed, an unlisted combination is not a system shortcut.
  return state().heldElsewhere && state().heldElsewhere(shortcut);
}

}  // namespace GlobalShortcuts
