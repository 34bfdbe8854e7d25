// SPDX-License-Identifier: GPL-3.0-or-later
// A menu action that shows, and fires on, whatever the user recorded for a name.
// setShortcut() gives the action a shortcut's key sequence (none for no shortcut,
// or one without a key sequence); applyStoredShortcut() the name's stored one;
// bindShortcut() applies it and keeps following the name, each change applied from
// the event queue; bindShortcut() with no name unbinds and clears the action.
// GUI thread only.
#pragma once

#include <optional>

#include "GlobalShortcuts/Name.h"
#include "GlobalShortcuts/Shortcut.h"

class QAction;

namespace GlobalShortcuts {

void setShortcut(QAction* action, const std::optional<Shortcut>& shortcut);
void applyStoredShortcut(QAction* action, const Name& name);
void bindShortcut(QAction* action, const std::optional<Name>& name);

}  // namespace GlobalShortcuts
