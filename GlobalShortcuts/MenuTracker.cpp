// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/MenuTracker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

#include "GlobalShortcuts/HotKeyBackend.h"
#include "GlobalShortcuts/ModuleState.h"

namespace GlobalShortcuts {
namespace {

// Only a real change writes the flag and asks the backend to choose its handler again, so repeated
// calls with the same value do nothing. Before a backend is installed, only the flag changes.
void setMenuOpen(bool open) {
  ModuleState& state = moduleState();
  if (state.isMenuOpen == open) return;
  state.isMenuOpen = open;
  if (state.hotKeys != nullptr) state.hotKeys->updateEventHandler();
}

}  // namespace

// Always answers false: the filter only observes, and menus still receive their own Show and Hide.
// qobject_cast limits counting to QMenu objects and their subclasses.
bool MenuTracker::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
    if (type == QEvent::Show)
      shown(watched);
    else
      hidden(watched);
  }
  return false;
}

// A repeated Show of a menu already counted is ignored, so it never gets a second destroyed
// connection. The destroyed hook removes a menu deleted while shown; without it the count could
// never return to zero.
void MenuTracker::shown(QObject* menu) {
  if (visibleMenus_.contains(menu)) return;
  visibleMenus_.insert(menu);
  connect(menu, &QObject::destroyed, this, [this, menu] { hidden(menu); });
  if (visibleMenus_.size() == 1) setMenuOpen(true);
}

// remove() answers false for a menu not counted, so a Hide without a Show, or destruction after a
// Hide, changes nothing. The disconnect drops only this tracker's destroyed connection.
void MenuTracker::hidden(QObject* menu) {
  if (!visibleMenus_.remove(menu)) return;
  disconnect(menu, &QObject::destroyed, this, nullptr);
  if (visibleMenus_.isEmpty()) setMenuOpen(false);
}

// The tracker is made once and reused. trackedApplication is a QPointer, so after that application
// is destroyed it reads null, and a later application object gets the filter installed again.
void installMenuTrackingObservers() {
  ModuleState& state = moduleState();
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || state.trackedApplication == application) return;
  if (!state.menuTracker) state.menuTracker = std::make_unique<MenuTracker>();
  application->installEventFilter(state.menuTracker.get());
  state.trackedApplication = application;
}

bool isMenuOpen() { return moduleState().isMenuOpen; }

}  // namespace GlobalShortcuts
