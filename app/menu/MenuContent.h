// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon and its menu.
//
// The icon is the program's own SVG ":/velquin/MenuBarIcon.svg", tooltip and
// title "Velquin". Its menu holds menuRows() for the tray's and the updater's
// state, rebuilt whenever either reports a change, also while the menu is open.
// A right click opens it (the desktop does that), and so does a left click (an
// activation by trigger). Each action but Quit writes its exact "Menu: …" line
// in the "menu" category and then calls its callback; Quit writes nothing and
// quits the application. Only the tray's and the updater's state are read here:
// what the actions do is wired at start-up.
//
// The keys the menu shows beside its items (Ctrl+, and Ctrl+Q) are the menu's
// own: pressed while it is open, they close it and run the enabled item that
// shows them, as a click on it does. The desktop grabs no key for them while the
// menu is closed.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

#include "app/menu/MenuModel.h"

namespace velquin {

class Tray;
class UpdateController;

struct MenuCallbacks {
  std::function<void()> showLastRedactedFile;  // Tray::revealLatest
  std::function<void()> showSettings;          // the settings window, no tab chosen
  std::function<void()> showWelcome;
  std::function<void()> installOrCheckForUpdates;
  std::function<void()> checkForUpdates;
};

class MenuContent : public QObject {
 public:
  MenuContent(const Tray& tray, const UpdateController& updates, MenuCallbacks callbacks,
              QObject* parent = nullptr);

  // The menu's state now, read from the tray and the updater.
  MenuState state() const;

  QMenu& menu() { return menu_; }
  QSystemTrayIcon& icon() { return icon_; }
  // The icon's image: null only when no SVG icon engine is installed.
  static QIcon menuBarIcon();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The enabled item that shows `keys` beside it, or null.
  QAction* itemForKeys(const QKeySequence& keys) const;
  void rebuild();
  void run(MenuAction action);

  const Tray& tray_;
  const UpdateController& updates_;
  MenuCallbacks callbacks_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  std::vector<MenuRow> rows_;
};

}  // namespace velquin
