// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/RecorderTexts.h"

#include <cstring>

namespace GlobalShortcuts {
namespace {

struct Text {
  const char* key;
  const char* text;
};

// The order does not matter; lookup compares whole keys, and the %1 in the menu-item text is left
// for the caller to fill.
constexpr Text texts[] = {
    {"record_shortcut", "Click to record"},
    {"press_shortcut", "Type the keys…"},
    {"keyboard_shortcut_used_by_menu_item", "The menu item “%1” already uses this shortcut."},
    {"keyboard_shortcut_disallowed", "This shortcut needs Ctrl or Super as well as Alt."},
    {"keyboard_shortcut_used_by_system", "Another program already uses this shortcut."},
    {"keyboard_shortcuts_can_be_changed",
     "Change it in that program's settings, or choose another one here."},
    {"ok", "OK"},
    {"force_use_shortcut", "Keep It Anyway"},
    {"keyboard_shortcut_unavailable",
     "Another program holds this shortcut, so it does nothing for now."},
};

}  // namespace

// Linear search by strcmp, so `key` must be a valid C string; an unknown key comes back as its own
// text, e.g. "missing" reads "missing". Texts are read as UTF-8 because some hold curly quotes and
// an ellipsis.
QString recorderText(const char* key) {
  for (const Text& text : texts) {
    if (std::strcmp(text.key, key) == 0) return QString::fromUtf8(text.text);
  }
  return QString::fromUtf8(key);
}

}  // namespace GlobalShortcuts
