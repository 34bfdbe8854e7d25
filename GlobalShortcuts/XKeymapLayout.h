// SPDX-License-Identifier: GPL-3.0-or-later
// The KeyboardLayout of the X server's core keyboard, read with xkbcommon-x11 over
// an existing xcb connection (the hot-key layer's). The keymap and the keyboard
// state are read on first use and kept until invalidate(), which the owner calls
// when the server reports a new keyboard or a changed mapping; the owner passes
// each switch of the active group to setActiveGroup(), which keeps the keymap.
// The group read is the ASCII-capable one (XkbKeymapLookup) as seen from the
// active group; a server without XKB, or a connection
// that is gone, reads as the US layout. GUI thread only.
#pragma once

#include "GlobalShortcuts/KeyboardLayout.h"

struct xcb_connection_t;
struct xkb_keymap;

namespace GlobalShortcuts {

class XKeymapLayout : public KeyboardLayout {
 public:
  explicit XKeymapLayout(xcb_connection_t* connection);
  ~XKeymapLayout() override;
  XKeymapLayout(const XKeymapLayout&) = delete;
  XKeymapLayout& operator=(const XKeymapLayout&) = delete;

  std::optional<char32_t> character(int keyCode) const override;
  xkb_keymap* keymap() const override;

  // Drops the cached keymap; the next character() reads the server's again.
  void invalidate();
  // The server's active group is now `group`.
  void setActiveGroup(unsigned group);

 private:
  void read() const;

  xcb_connection_t* connection_;
  mutable bool read_ = false;
  mutable xkb_keymap* keymap_ = nullptr;
  mutable unsigned activeGroup_ = 0;
};

}  // namespace GlobalShortcuts
