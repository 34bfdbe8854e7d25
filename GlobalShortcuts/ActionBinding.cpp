// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ActionBinding.h"

#include <QAction>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/MenuItemBinding.h"
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {

// The binding is a child of the action, so it is deleted with it. recorderActive_ starts from
// isPaused() only when clearWhileRecording is set, so a binding made while the module is paused
// begins with no shortcut.
ActionBinding::ActionBinding(QAction& action, Name name, Options options)
    : QObject(&action),
      action_(action),
      name_(std::move(name)),
      recorderActive_(options.clearWhileRecording && isPaused()) {
  ShortcutCenter& center = ShortcutCenter::instance();
  connect(&center, &ShortcutCenter::shortcutByNameDidChange, this,
          [this, queued = options.queued](const Name& changed) {
            // Every name's change arrives on this one signal; only a change of this binding's own
            // name is applied.
            if (changed != name_) return;
            if (queued) {
              // The binding is the call's context object, so a queued apply() that is still
              // pending when the binding is deleted does not run.
              QMetaObject::invokeMethod(this, &ActionBinding::apply, Qt::QueuedConnection);
            } else {
              apply();
            }
          });
  if (options.clearWhileRecording) {
    connect(&center, &ShortcutCenter::recorderActiveStatusDidChange, this, [this](bool active) {
      recorderActive_ = active;
      apply();
    });
  }
}

void ActionBinding::bind(QAction& action, Name name, Options options) {
  // Old bindings go first, so one action never has two bindings setting its shortcut.
  unbind(action);
  (new ActionBinding(action, std::move(name), options))->apply();
}

void ActionBinding::unbind(QAction& action) {
  for (ActionBinding* binding : action.findChildren<ActionBinding*>(Qt::FindDirectChildrenOnly))
    delete binding;
  setShortcut(&action, std::nullopt);
}

void ActionBinding::apply() {
  // While a recorder records, the action has no shortcut, so the combination reaches the recorder;
  // otherwise the stored value is read again from the store.
  if (recorderActive_) {
    setShortcut(&action_, std::nullopt);
  } else {
    applyStoredShortcut(&action_, name_);
  }
}

}  // namespace GlobalShortcuts
