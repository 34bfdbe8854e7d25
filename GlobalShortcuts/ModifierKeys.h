// SPDX-License-Identifier: GPL-3.0-or-later
// The modifier keys of the user's keyboard layout (the KeyboardLayout given at
// start-up), in X terms: keys by X keycode, modifiers as core masks of Shift
// 0x1, Control 0x4, Mod1 0x8 and Mod4 0x40. A key's role comes from the keymap,
// not from the symbol a press happens to give: with grp:ctrl_alt_toggle, Alt
// pressed after Control types ISO_Next_Group and still is the Alt key. See
// XkbKeymapLookup.h for each rule. GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace GlobalShortcuts {

// Whether the key's base level is a modifier or switches the keyboard group, so
// it can never be the key of a shortcut.
bool isModifierKey(std::uint32_t keycode);
// Whether the key pressed with `modifiers` switches the keyboard group (Super+Space
// under grp:win_space_toggle): a combination that is never a shortcut.
bool isLayoutSwitch(std::uint32_t keycode, std::uint16_t modifiers);
// The modifiers the keys set, each pressed alone, combined.
std::uint16_t modifiersOfKeys(std::span<const std::uint32_t> keycodes);
// The masks a press can show instead of `modifiers` while the user holds them.
std::vector<std::uint16_t> swallowedForms(std::uint16_t modifiers);

}  // namespace GlobalShortcuts
