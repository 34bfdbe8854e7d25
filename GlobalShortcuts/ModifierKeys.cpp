// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ModifierKeys.h"

#include "GlobalShortcuts/KeyboardLayout.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/XkbKeymapLookup.h"

namespace GlobalShortcuts {

// The namespace qualification selects the overload that takes a keymap; unqualified, the call
// would resolve to this function itself.
bool isModifierKey(std::uint32_t keycode) {
  return GlobalShortcuts::isModifierKey(moduleState().layout->keymap(), keycode);
}

bool isLayoutSwitch(std::uint32_t keycode, std::uint16_t modifiers) {
  return GlobalShortcuts::isLayoutSwitch(moduleState().layout->keymap(), keycode, modifiers);
}

// Each keycode is looked up on its own in the current layout's keymap, and the results are ORed;
// an empty span gives 0.
std::uint16_t modifiersOfKeys(std::span<const std::uint32_t> keycodes) {
  xkb_keymap* keymap = moduleState().layout->keymap();
  std::uint16_t modifiers = 0;
  for (const std::uint32_t keycode : keycodes) modifiers |= modifiersOfKey(keymap, keycode);
  return modifiers;
}

// Forwards to the keymap overload for the layout currently installed in the module state.
std::vector<std::uint16_t> swallowedForms(std::uint16_t modifiers) {
  return GlobalShortcuts::swallowedForms(moduleState().layout->keymap(), modifiers);
}

}  // namespace GlobalShortcuts
