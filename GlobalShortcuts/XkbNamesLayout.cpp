// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/XkbNamesLayout.h"

#include <utility>

#include "GlobalShortcuts/XkbKeymapLookup.h"

namespace GlobalShortcuts {

XkbNamesLayout::XkbNamesLayout(QString layouts, QString variants, unsigned activeGroup,
                               QString options)
    : layouts_(std::move(layouts)),
      variants_(std::move(variants)),
      activeGroup_(activeGroup),
      options_(std::move(options)) {}

XkbNamesLayout::~XkbNamesLayout() = default;

void XkbNamesLayout::KeymapDeleter::operator()(xkb_keymap* keymap) const {
  // Drops the keymap reference held by keymap_ when the pointer is reset or destroyed.
  xkb_keymap_unref(keymap);
}

xkb_keymap* XkbNamesLayout::keymap() const {
  xkb_keymap* current = compiled();
  // When compilation fails, the shared US keymap is returned instead. The caller never owns either
  // keymap.
  return current != nullptr ? current : usKeymap();
}

std::optional<char32_t> XkbNamesLayout::character(int keyCode) const {
  xkb_keymap* current = compiled();
  // activeGroup_ indexes the layouts that failed to compile, so the US keymap is read at group 0.
  if (current == nullptr) return keymapCharacter(usKeymap(), 0, keyCode);
  return keymapCharacter(current, activeGroup_, keyCode);
}

void XkbNamesLayout::setLayouts(QString layouts, QString variants, unsigned activeGroup,
                                QString options) {
  layouts_ = std::move(layouts);
  variants_ = std::move(variants);
  activeGroup_ = activeGroup;
  options_ = std::move(options);
  // Clearing both the keymap and the flag makes the next compiled() call build a keymap from the
  // new names.
  keymap_.reset();
  compiled_ = false;
}

xkb_keymap* XkbNamesLayout::compiled() const {
  if (!compiled_) {
    // The flag is set before compiling, so a failed compile is tried once rather than on every
    // call; only setLayouts clears it.
    compiled_ = true;
    // These byte arrays must outlive the compile call, because `names` points into their data.
    const QByteArray layouts = layouts_.toUtf8();
    const QByteArray variants = variants_.toUtf8();
    const QByteArray options = options_.toUtf8();
    const xkb_rule_names names{"evdev", "pc105", layouts.constData(), variants.constData(),
                               options.constData()};
    if (xkb_context* context = xkbContext())
      keymap_.reset(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  return keymap_.get();
}

}  // namespace GlobalShortcuts
