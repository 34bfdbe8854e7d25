// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Name.h"

#include <utility>

#include "GlobalShortcuts/GlobalShortcuts.h"

namespace GlobalShortcuts {

// rawValue_ is initialised before the body runs, so hasStoredValue() and saveShortcut() see the
// right slot key. The default is written only while that key is absent.
Name::Name(QString rawValue, std::optional<Shortcut> defaultShortcut)
    : rawValue_(std::move(rawValue)), defaultShortcut_(std::move(defaultShortcut)) {
  if (defaultShortcut_ && !hasStoredValue(*this)) saveShortcut(*defaultShortcut_, *this);
  installMenuTrackingObservers();
}

std::optional<Shortcut> Name::shortcut() const { return getShortcut(*this); }

// The qualified call selects the free setShortcut(shortcut, name); unqualified lookup inside the
// class would find this member first.
void Name::setShortcut(const std::optional<Shortcut>& shortcut) const {
  GlobalShortcuts::setShortcut(shortcut, *this);
}

}  // namespace GlobalShortcuts
