// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/MenuItemBinding.h"

#include <QAction>

#include "GlobalShortcuts/ActionBinding.h"
#include "GlobalShortcuts/GlobalShortcuts.h"

namespace GlobalShortcuts {

// A missing shortcut and a shortcut whose keySequence() gives nothing both become an empty
// QKeySequence, which clears the action's shortcut.
void setShortcut(QAction* action, const std::optional<Shortcut>& shortcut) {
  const std::optional<QKeySequence> sequence =
      shortcut ? shortcut->keySequence() : std::nullopt;
  action->setShortcut(sequence.value_or(QKeySequence()));
}

void applyStoredShortcut(QAction* action, const Name& name) {
  setShortcut(action, getShortcut(name));
}

// Binding passes queued = true, so later changes to the name reach the action from the event queue
// and not during the change itself.
void bindShortcut(QAction* action, const std::optional<Name>& name) {
  if (name) {
    ActionBinding::bind(*action, *name, {.queued = true});
  } else {
    ActionBinding::unbind(*action);
  }
}

}  // namespace GlobalShortcuts
