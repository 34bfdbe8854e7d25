// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/XkbKeymapLookup.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "GlobalShortcuts/KeyCodeMap.h"

namespace GlobalShortcuts {
namespace {

// The X keycode of the A key position; only its level-0 symbol decides whether a group can type
// ASCII letters.
constexpr xkb_keycode_t aPosition = 38;

// An empty optional counts as no letter, so a key without a character never makes a group
// ASCII-capable.
bool isAsciiLetter(std::optional<char32_t> character) {
  return character && ((*character >= U'a' && *character <= U'z') ||
                       (*character >= U'A' && *character <= U'Z'));
}

// A dead key types nothing by itself; it is shown by the spacing form of its
// accent, as the key cap prints it.
std::optional<char32_t> deadKeyCharacter(xkb_keysym_t symbol) {
  // The lookup is a linear search over these pairs; a dead keysym not listed here gets no
  // character, so its key shows nothing.
  static constexpr std::array<std::pair<xkb_keysym_t, char32_t>, 13> accents{{
      {XKB_KEY_dead_grave, U'`'},
      {XKB_KEY_dead_acute, U'\u00B4'},
      {XKB_KEY_dead_circumflex, U'^'},
      {XKB_KEY_dead_tilde, U'~'},
      {XKB_KEY_dead_macron, U'\u00AF'},
      {XKB_KEY_dead_breve, U'\u02D8'},
      {XKB_KEY_dead_abovedot, U'\u02D9'},
      {XKB_KEY_dead_diaeresis, U'\u00A8'},
      {XKB_KEY_dead_abovering, U'\u02DA'},
      {XKB_KEY_dead_doubleacute, U'\u02DD'},
      {XKB_KEY_dead_caron, U'\u02C7'},
      {XKB_KEY_dead_cedilla, U'\u00B8'},
      {XKB_KEY_dead_ogonek, U'\u02DB'},
  }};
  for (const auto& [dead, character] : accents)
    if (dead == symbol) return character;
  return std::nullopt;
}

// Group switches alone: the ISO range from the group latch to the last-group lock, plus
// Mode_switch; isLayoutSwitch tests the keysyms of the level that the held modifiers select
// against this.
bool isGroupSwitchSymbol(xkb_keysym_t symbol) {
  return (symbol >= XKB_KEY_ISO_Group_Latch && symbol <= XKB_KEY_ISO_Last_Group_Lock) ||
         symbol == XKB_KEY_Mode_switch;
}

// This is wider than isGroupSwitchSymbol. The whole ISO lock and latch range already contains
// every group switch, so a key with a group switch on level 0 counts as a modifier key too.
bool isModifierSymbol(xkb_keysym_t symbol) {
  return (symbol >= XKB_KEY_Shift_L && symbol <= XKB_KEY_Hyper_R) ||
         (symbol >= XKB_KEY_ISO_Lock && symbol <= XKB_KEY_ISO_Last_Group_Lock) ||
         (symbol >= XKB_KEY_ISO_Level5_Shift && symbol <= XKB_KEY_ISO_Level5_Lock) ||
         symbol == XKB_KEY_Mode_switch || symbol == XKB_KEY_Num_Lock;
}

// The modifiers a shortcut can hold, by their xkbcommon names, with their core bits.
struct ShortcutModifier {
  const char* name;
  std::uint16_t bit;
};
// The order here is also the order in which swallowedForms presses the other modifiers' keys:
// Shift, Control, Mod1, Mod4.
constexpr std::array<ShortcutModifier, 4> shortcutModifiers{{
    {XKB_MOD_NAME_SHIFT, 0x1},
    {XKB_MOD_NAME_CTRL, 0x4},
    {XKB_MOD_NAME_ALT, 0x8},
    {XKB_MOD_NAME_LOGO, 0x40},
}};

// Control, Mod1 and Mod4: a mask without them is typing, never a shortcut's form.
constexpr std::uint16_t commandBits = 0x4 | 0x8 | 0x40;

// The shortcut modifiers active after pressing `keys` in order, from no key down.
std::uint16_t modifiersAfter(xkb_keymap* keymap, const std::vector<xkb_keycode_t>& keys) {
  // Each call gets a fresh state, freed on return, so nothing carries over between calls; a failed
  // allocation reads as no modifiers.
  const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap),
                                                                    &xkb_state_unref);
  if (!state) return 0;
  // Keys go down in the given order and are never released, so each later key is pressed while the
  // earlier ones are held; this is how a keymap can turn the last key into a group switch.
  for (const xkb_keycode_t key : keys) xkb_state_update_key(state.get(), key, XKB_KEY_DOWN);
  std::uint16_t active = 0;
  // Only the four named modifiers are reported, as core bits; a name the keymap lacks is skipped.
  // With a Control key and an ordinary Alt key down, the result is 0x4 | 0x8 = 0xC.
  for (const ShortcutModifier& modifier : shortcutModifiers) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, modifier.name);
    if (index != XKB_MOD_INVALID &&
        xkb_state_mod_index_is_active(state.get(), index, XKB_STATE_MODS_EFFECTIVE) > 0)
      active |= modifier.bit;
  }
  return active;
}

}  // namespace

bool isModifierKey(xkb_keymap* keymap, xkb_keycode_t key) {
  if (keymap == nullptr) return false;
  // Only level 0 of each group is checked, so a switch reachable only with modifiers does not make
  // this a modifier key; a negative count reads as no keysyms.
  const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, key);
  for (xkb_layout_index_t group = 0; group < groups; ++group) {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, group, 0, &symbols);
    if (std::any_of(symbols, symbols + std::max(count, 0), isModifierSymbol)) return true;
  }
  return false;
}

bool isLayoutSwitch(xkb_keymap* keymap, xkb_keycode_t key, std::uint16_t modifiers) {
  if (keymap == nullptr) return false;
  // The core bits become the keymap's own modifier indices. For example, 0x40 sets bit 1 << index
  // of the Logo modifier, whatever that index is in this keymap.
  xkb_mod_mask_t depressed = 0;
  for (const ShortcutModifier& modifier : shortcutModifiers) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, modifier.name);
    if ((modifiers & modifier.bit) != 0 && index != XKB_MOD_INVALID) depressed |= 1u << index;
  }
  const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap),
                                                                    &xkb_state_unref);
  if (!state) return false;
  // The same depressed mask is tried with each group locked in turn (the last argument), so a
  // switch defined in any group counts.
  for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(keymap); ++group) {
    xkb_state_update_mask(state.get(), depressed, 0, 0, 0, 0, group);
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_state_key_get_syms(state.get(), key, &symbols);
    if (std::any_of(symbols, symbols + std::max(count, 0), isGroupSwitchSymbol)) return true;
  }
  return false;
}

std::uint16_t modifiersOfKey(xkb_keymap* keymap, xkb_keycode_t key) {
  if (keymap == nullptr) return 0;
  // The key is pressed alone from a fresh state, so the answer is what the key sets by itself, not
  // what it becomes while others are held.
  return modifiersAfter(keymap, {key});
}

std::vector<std::uint16_t> swallowedForms(xkb_keymap* keymap, std::uint16_t modifiers) {
  std::vector<std::uint16_t> forms;
  if (keymap == nullptr) return forms;
  // Every key that sets a modifier alone, by keycode.
  std::vector<std::pair<xkb_keycode_t, std::uint16_t>> modifierKeys;
  // Every keycode in the keymap's range is pressed alone once, and only the keys that set some
  // shortcut modifier are kept.
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
       ++key) {
    if (const std::uint16_t set = modifiersOfKey(keymap, key); set != 0)
      modifierKeys.emplace_back(key, set);
  }
  // This finds the lowest-keycode key whose own set is exactly `bit`. A key that sets two
  // modifiers at once is never chosen to stand for one of them.
  const auto firstKeyOf = [&](std::uint16_t bit) -> std::optional<xkb_keycode_t> {
    for (const auto& [key, set] : modifierKeys)
      if (set == bit) return key;
    return std::nullopt;
  };
  // Each held modifier takes a turn as the key pressed last.
  for (const ShortcutModifier& last : shortcutModifiers) {
    if ((modifiers & last.bit) == 0) continue;
    std::vector<xkb_keycode_t> others;
    bool complete = true;
    for (const ShortcutModifier& other : shortcutModifiers) {
      if (other.bit == last.bit || (modifiers & other.bit) == 0) continue;
      const std::optional<xkb_keycode_t> key = firstKeyOf(other.bit);
      // If some other held modifier has no key of its own, no form is tried with this modifier
      // last.
      if (!key) {
        complete = false;
        break;
      }
      others.push_back(*key);
    }
    if (!complete) continue;
    // Any key whose set includes the last modifier is tried, even one that also sets other bits.
    for (const auto& [key, set] : modifierKeys) {
      if ((set & last.bit) == 0) continue;
      std::vector<xkb_keycode_t> pressed = others;
      pressed.push_back(key);
      const std::uint16_t shown = modifiersAfter(keymap, pressed);
      // Take 0xC (Control+Mod1) under a keymap where Alt becomes a group switch while Control is
      // down. Pressing Control, then Alt, shows 0x4. That mask holds a command bit and differs
      // from 0xC, so it is listed. A mask of 0x1 or 0 is dropped, and so is one already listed.
      if ((shown & commandBits) != 0 && shown != modifiers &&
          std::find(forms.begin(), forms.end(), shown) == forms.end())
        forms.push_back(shown);
    }
  }
  return forms;
}

std::optional<xkb_layout_index_t> asciiCapableGroup(xkb_keymap* keymap,
                                                    xkb_layout_index_t activeGroup) {
  const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap);
  // The active group wins when it qualifies; otherwise the lowest qualifying group is used. An
  // active group at or past the group count is passed over.
  if (activeGroup < groups && isAsciiLetter(levelZeroCharacter(keymap, activeGroup, aPosition)))
    return activeGroup;
  for (xkb_layout_index_t group = 0; group < groups; ++group)
    if (isAsciiLetter(levelZeroCharacter(keymap, group, aPosition))) return group;
  return std::nullopt;
}

std::optional<char32_t> levelZeroCharacter(xkb_keymap* keymap, xkb_layout_index_t group,
                                           xkb_keycode_t key) {
  const xkb_layout_index_t keyGroups = xkb_keymap_num_layouts_for_key(keymap, key);
  // A keycode with no groups in this keymap has no character.
  if (keyGroups == 0) return std::nullopt;
  // A key with fewer groups than the keymap wraps around, as the server does.
  const xkb_layout_index_t keyGroup = group % keyGroups;
  const xkb_keysym_t* symbols = nullptr;
  // Zero keysyms or several at level 0 both give no character.
  if (xkb_keymap_key_get_syms_by_level(keymap, key, keyGroup, 0, &symbols) != 1)
    return std::nullopt;
  const std::uint32_t character = xkb_keysym_to_utf32(symbols[0]);
  // xkb_keysym_to_utf32 gives 0 for a keysym without a character; only then is the dead-key table
  // consulted.
  if (character == 0) return deadKeyCharacter(symbols[0]);
  return static_cast<char32_t>(character);
}

std::optional<char32_t> keymapCharacter(xkb_keymap* keymap, xkb_layout_index_t activeGroup,
                                        std::int64_t keyCode) {
  // A code that KeyCodeMap cannot map has no character, whatever the keymap.
  const auto key = KeyCodeMap::xKeycode(keyCode);
  if (!key || keymap == nullptr) return std::nullopt;
  if (const auto group = asciiCapableGroup(keymap, activeGroup))
    return levelZeroCharacter(keymap, *group, *key);
  // With no ASCII-capable group, the same X keycode is read from group 0 of the US keymap.
  xkb_keymap* fallback = usKeymap();
  if (fallback == nullptr) return std::nullopt;
  return levelZeroCharacter(fallback, 0, *key);
}

xkb_context* xkbContext() {
  // A function-local static is built once, on first call; it is null if creation failed, and every
  // caller here checks for that.
  static const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
  return context.get();
}

xkb_keymap* usKeymap() {
  // Compiled on first call and kept until exit; it stays null for the whole run when compilation
  // failed.
  static const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      [] {
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_context* context = xkbContext();
        return context == nullptr
                   ? nullptr
                   : xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
      }(),
      &xkb_keymap_unref);
  return keymap.get();
}

}  // namespace GlobalShortcuts
