// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a QAction's shortcut equal to a name's stored shortcut: set when bound,
// and again after each change of the name's slot (changes of other names are
// ignored). The binding is a child object of the action, so it goes with the
// action; binding again replaces it, unbind() removes it and clears the action's
// shortcut. A shortcut with no key sequence (keypad keys, Function) gives the
// action none. GUI thread only.
#pragma once

#include <QObject>

#include "GlobalShortcuts/Name.h"

class QAction;

namespace GlobalShortcuts {

class ActionBinding : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // Apply a change from the event queue, after the change has been announced.
    bool queued = false;
    // No shortcut while a recorder records, so the combination reaches it.
    bool clearWhileRecording = false;
  };

  static void bind(QAction& action, Name name, Options options);
  static void unbind(QAction& action);

 private:
  ActionBinding(QAction& action, Name name, Options options);
  void apply();

  QAction& action_;
  Name name_;
  bool recorderActive_ = false;
};

}  // namespace GlobalShortcuts
