// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/XKeymapLayout.h"

#include <xkbcommon/xkbcommon-x11.h>

#include "GlobalShortcuts/XkbKeymapLookup.h"

namespace GlobalShortcuts {

XKeymapLayout::XKeymapLayout(xcb_connection_t* connection) : connection_(connection) {}

// Releases the cached keymap.
XKeymapLayout::~XKeymapLayout() { invalidate(); }

// activeGroup_ is kept; the next read() replaces it only when the server's keyboard state can be
// read.
void XKeymapLayout::invalidate() {
  xkb_keymap_unref(keymap_);
  keymap_ = nullptr;
  read_ = false;
}

void XKeymapLayout::read() const {
  // Set before any step can fail, so a failed read is not retried on every call; only invalidate()
  // allows another attempt.
  read_ = true;
  xkb_context* context = xkbContext();
  // Every early return below leaves keymap_ null, so the callers fall back to the US keymap.
  if (connection_ == nullptr || context == nullptr) return;
  if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                   nullptr))
    return;
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
  if (device < 0) return;
  keymap_ = xkb_x11_keymap_new_from_device(context, connection_, device,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap_ == nullptr) return;
  if (xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection_, device)) {
    // The effective group at the time of reading; later switches arrive through setActiveGroup.
    activeGroup_ = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    xkb_state_unref(state);
  }
}

void XKeymapLayout::setActiveGroup(unsigned group) {
  activeGroup_ = group;
}

xkb_keymap* XKeymapLayout::keymap() const {
  if (!read_) read();
  // Never null for callers: without the server's keymap it is the US one.
  return keymap_ != nullptr ? keymap_ : usKeymap();
}

std::optional<char32_t> XKeymapLayout::character(int keyCode) const {
  if (!read_) read();
  // The US fallback is always read in group 0, whatever group the server reported.
  if (keymap_ == nullptr) return keymapCharacter(usKeymap(), 0, keyCode);
  return keymapCharacter(keymap_, activeGroup_, keyCode);
}

}  // namespace GlobalShortcuts
