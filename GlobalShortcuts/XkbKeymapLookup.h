// SPDX-License-Identifier: GPL-3.0-or-later
// Reading characters from an xkbcommon keymap, wherever the keymap came from (rule
// names or the X server). The group read is the keymap's ASCII-capable one: the
// active group when its level-0 symbol at the A position (X keycode 38) is an
// ASCII letter, else the first group for which that holds; a keymap with no such
// group (Russian alone, say) is read through a US keymap instead. A character
// counts only when level 0 of the key holds exactly one keysym that maps to one
// Unicode character; a dead key counts as the spacing form of its accent ("^",
// "´").
//
// The roles of modifier keys are read in X terms: keys by their X keycodes, which
// are xkbcommon's keycodes, and modifiers as core modifier masks restricted to
// the four a shortcut can hold (Shift 0x1, Control 0x4, Mod1 0x8, Mod4 0x40).
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace GlobalShortcuts {

// The ASCII-capable group of `keymap`, or none.
std::optional<xkb_layout_index_t> asciiCapableGroup(xkb_keymap* keymap,
                                                    xkb_layout_index_t activeGroup);

// The level-0 character of X keycode `key` in `group`; none when the key has no
// keysym there, more than one, or one without a character.
std::optional<char32_t> levelZeroCharacter(xkb_keymap* keymap, xkb_layout_index_t group,
                                           xkb_keycode_t key);

// The character a virtual key code types without modifiers on `keymap` (read as
// described above); none for a code outside KeyCodeMap or a null keymap.
std::optional<char32_t> keymapCharacter(xkb_keymap* keymap, xkb_layout_index_t activeGroup,
                                        std::int64_t keyCode);

// Whether X keycode `key` plays a modifier's part in `keymap`: a keysym of its
// base level (level 0), in any group, is a modifier (Shift, Control, Caps Lock,
// Shift Lock, Meta, Alt, Super, Hyper, Num Lock, Mode_switch, the ISO level
// shifts, latches and locks) or switches the keyboard group (ISO_Next_Group,
// ISO_Prev_Group, ISO_First_Group, ISO_Last_Group, their locks, the ISO group
// latch and lock). Such a key is never the key of a shortcut. A key that carries
// a group switch only on a higher level (Space under grp:win_space_toggle, whose
// second level is reached with Super) stays an ordinary key: isLayoutSwitch tells
// which of its combinations switch.
bool isModifierKey(xkb_keymap* keymap, xkb_keycode_t key);

// Whether pressing `key` with the shortcut modifiers `modifiers` held switches
// the keyboard group: in some group, the level those modifiers select holds a
// group switch (Super+Space under grp:win_space_toggle, Alt+Space and
// Ctrl+Alt+Space under grp:alt_space_toggle). Such a combination belongs to the
// keyboard and never fires a shortcut.
bool isLayoutSwitch(xkb_keymap* keymap, xkb_keycode_t key, std::uint16_t modifiers);

// The shortcut modifiers a press of `key` alone sets (Alt_L sets Mod1, whatever
// it turns into while other keys are held); 0 for a key that sets none.
std::uint16_t modifiersOfKey(xkb_keymap* keymap, xkb_keycode_t key);

// The masks other than `modifiers` that a key press can show while the user
// holds one key for each of `modifiers`: a keymap may turn the key of one
// modifier into a group switch while the others are held (grp:ctrl_alt_toggle
// makes Alt ISO_Next_Group while Control is down, so Control+Alt+K arrives as
// Control+K). For each modifier, every key that sets it is pressed last, after
// the first key (lowest keycode) of each other modifier in the order Shift,
// Control, Mod1, Mod4; the masks then active that differ from `modifiers` and
// still hold Control, Mod1 or Mod4 are listed once each, in the order found (a
// mask of Shift alone, or none, is typing). Empty for an ordinary keymap.
std::vector<std::uint16_t> swallowedForms(xkb_keymap* keymap, std::uint16_t modifiers);

// The process's xkbcommon context (no environment names), made once.
xkb_context* xkbContext();

// The US keymap compiled from names, once per process; null only when the XKB
// data files are missing.
xkb_keymap* usKeymap();

}  // namespace GlobalShortcuts
