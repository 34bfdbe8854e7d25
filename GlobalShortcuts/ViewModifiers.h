// SPDX-License-Identifier: GPL-3.0-or-later
// Conveniences for widgets that react to a named shortcut.
//
// bindLocalShortcut() gives an action (a button's, a window's) the name's stored
// shortcut as its key sequence and keeps it current; while any recorder records
// the action has none, so the combination reaches the recorder.
//
// A ShortcutEventListener hands the presses and releases of a name (or only those
// of one type) to a callback for as long as its owner lives: it is a child of the
// owner and ends its event stream when the owner goes. ShortcutEventObserver is
// the same class. GUI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "GlobalShortcuts/EventStream.h"
#include "GlobalShortcuts/GlobalShortcuts.h"

class QAction;

namespace GlobalShortcuts {

void bindLocalShortcut(QAction* action, const Name& name);

class ShortcutEventListener : public QObject {
  Q_OBJECT

 public:
  ShortcutEventListener(QObject* owner, const Name& name, std::function<void(EventType)> callback,
                        std::optional<EventType> type = std::nullopt);
  ~ShortcutEventListener() override;

 private:
  std::unique_ptr<EventStream> stream_;
};

using ShortcutEventObserver = ShortcutEventListener;

}  // namespace GlobalShortcuts
