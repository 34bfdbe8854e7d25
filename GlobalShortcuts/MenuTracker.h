// SPDX-License-Identifier: GPL-3.0-or-later
// Counts this program's visible menus through an application-wide event filter
// (Show and Hide of every QMenu; a menu destroyed while shown counts as hidden).
// The first menu to show begins menu tracking and the last to hide ends it, so
// submenus opening and closing inside an open menu change nothing. Each change
// sets isMenuOpen() and makes the hot-key backend choose its mode again.
#pragma once

#include <QObject>
#include <QSet>

namespace GlobalShortcuts {

class MenuTracker : public QObject {
  Q_OBJECT

 public:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void shown(QObject* menu);
  void hidden(QObject* menu);

  QSet<QObject*> visibleMenus_;
};

}  // namespace GlobalShortcuts
