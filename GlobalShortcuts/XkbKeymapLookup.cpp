// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/XkbKeymapLookup.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <memory>
#include <utility>

#include "GlobalShortcuts/KeyCodeMap.h"

namespace GlobalShortcuts {
namespace {

constexpr xkb_keycode_t aPosition = 38;

bool isAsciiLetter(std::optional<char32_t> character) {
  return character && ((*character >= U'a' && *character <= U'z') ||
                       (*character >= U'A' && *character <= U'Z'));
}

// A dead key types nothing by itself; it is shown by the spacing form of its
// accent, as the key cap prints it.
std::optional<char32_t> deadKeyCharacter(xkb_keysym_t symbol) {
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

}  // namespace

std::optional<xkb_layout_index_t> asciiCapableGroup(xkb_keymap* keymap,
                                                    xkb_layout_index_t activeGroup) {
  const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap);
  if (activeGroup < groups && isAsciiLetter(levelZeroCharacter(keymap, activeGroup, aPosition)))
    return activeGroup;
  for (xkb_layout_index_t group = 0; group < groups; ++group)
    if (isAsciiLetter(levelZeroCharacter(keymap, group, aPosition))) return group;
  return std::nullopt;
}

std::optional<char32_t> levelZeroCharacter(xkb_keymap* keymap, xkb_layout_index_t group,
                                           xkb_keycode_t key) {
  const xkb_layout_index_t keyGroups = xkb_keymap_num_layouts_for_key(keymap, key);
  if (keyGroups == 0) return std::nullopt;
  // A key with fewer groups than the keymap wraps around, as the server does.
  const xkb_layout_index_t keyGroup = group % keyGroups;
  const xkb_keysym_t* symbols = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, key, keyGroup, 0, &symbols) != 1)
    return std::nullopt;
  const std::uint32_t character = xkb_keysym_to_utf32(symbols[0]);
  if (character == 0) return deadKeyCharacter(symbols[0]);
  return static_cast<char32_t>(character);
}

std::optional<char32_t> keymapCharacter(xkb_keymap* keymap, xkb_layout_index_t activeGroup,
                                        std::int64_t keyCode) {
  const auto key = KeyCodeMap::xKeycode(keyCode);
  if (!key || keymap == nullptr) return std::nullopt;
  if (const auto group = asciiCapableGroup(keymap, activeGroup))
    return levelZeroCharacter(keymap, *group, *key);
  xkb_keymap* fallback = usKeymap();
  if (fallback == nullptr) return std::nullopt;
  return levelZeroCharacter(fallback, 0, *key);
}

xkb_context* xkbContext() {
  static const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
  return context.get();
}

xkb_keymap* usKeymap() {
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
