// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ViewModifiers.h"

#include "GlobalShortcuts/ActionBinding.h"

namespace GlobalShortcuts {

void bindLocalShortcut(QAction* action, const Name& name) {
  // The action is dereferenced, so it must not be null.
  ActionBinding::bind(*action, name, {.clearWhileRecording = true});
}

// As a child of `owner` the listener is deleted with it, and deleting it destroys stream_, which
// ends delivery; a given type selects the filtered stream.
ShortcutEventListener::ShortcutEventListener(QObject* owner, const Name& name,
                                             std::function<void(EventType)> callback,
                                             std::optional<EventType> type)
    : QObject(owner),
      stream_(type ? events(*type, name, std::move(callback)) : events(name, std::move(callback))) {}

// Destroying stream_ here ends the listener's event stream.
ShortcutEventListener::~ShortcutEventListener() = default;

}  // namespace GlobalShortcuts
