// SPDX-License-Identifier: GPL-3.0-or-later
// A KeyboardLayout compiled by xkbcommon from rule names (rules "evdev", model
// "pc105", the given comma-separated layouts, variants and options, such as
// "grp:ctrl_alt_toggle"), with no display. The
// keymap is compiled on first use and kept until the layouts change; a keymap
// that does not compile (an unknown layout) reads as the US layout. Serves tests
// and, on a system without an X keymap, as the US fallback. GUI thread only.
#pragma once

#include <QString>

#include <memory>

#include "GlobalShortcuts/KeyboardLayout.h"

struct xkb_keymap;

namespace GlobalShortcuts {

class XkbNamesLayout : public KeyboardLayout {
 public:
  explicit XkbNamesLayout(QString layouts = QStringLiteral("us"), QString variants = {},
                          unsigned activeGroup = 0, QString options = {});
  ~XkbNamesLayout() override;

  std::optional<char32_t> character(int keyCode) const override;
  xkb_keymap* keymap() const override;

  // Switches to other layouts; the cached keymap is dropped.
  void setLayouts(QString layouts, QString variants = {}, unsigned activeGroup = 0,
                  QString options = {});

 private:
  struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const;
  };

  xkb_keymap* compiled() const;

  QString layouts_;
  QString variants_;
  unsigned activeGroup_;
  QString options_;
  mutable std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
  mutable bool compiled_ = false;
};

}  // namespace GlobalShortcuts
