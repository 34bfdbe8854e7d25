// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu/MenuContent.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/tray/Tray.h"
#include "app/updates/UpdateController.h"

namespace velquin {

// Builds a new QIcon from the resource path on each call; the constructor calls it once for the
// tray icon.
QIcon MenuContent::menuBarIcon() { return QIcon(QStringLiteral(":/velquin/MenuBarIcon.svg")); }

MenuContent::MenuContent(const Tray& tray, const UpdateController& updates, MenuCallbacks callbacks,
                         QObject* parent)
    : QObject(parent), tray_(tray), updates_(updates), callbacks_(std::move(callbacks)) {
  const QString name = QStringLiteral("Velquin");
  menu_.setTitle(name);
  icon_.setIcon(menuBarIcon());
  icon_.setToolTip(name);
  icon_.setContextMenu(&menu_);
  // Only a Trigger activation pops the menu up at the pointer; other activation reasons are
  // ignored here, and the context menu set above covers the right click.
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
  });
  // Each action's data holds its MenuAction as an int, written by apply(), so the cast back gives
  // the row's action.
  connect(&menu_, &QMenu::triggered, this,
          [this](QAction* action) { run(static_cast<MenuAction>(action->data().toInt())); });
  // With this filter installed, key events for the open menu reach eventFilter() before the menu
  // handles them.
  menu_.installEventFilter(this);
  connect(&tray_, &Tray::listChanged, this, &MenuContent::rebuild);
  connect(&updates_, &UpdateController::pendingChanged, this, &MenuContent::rebuild);
  connect(&updates_, &UpdateController::canCheckForUpdatesChanged, this, &MenuContent::rebuild);
  // rows_ starts empty and menuRows() never returns an empty list, so this first call always takes
  // the full rebuild path.
  rebuild();
}

MenuState MenuContent::state() const {
  MenuState state;
  state.trayEmpty = tray_.list().entries().empty();
  // With no pending update, pendingVersion stays empty and readyToInstall keeps its false default.
  if (const auto& pending = updates_.pending()) {
    state.pendingVersion = pending->version;
    state.readyToInstall = pending->readyToInstall;
  }
  state.canCheck = updates_.canCheckForUpdates();
  return state;
}

namespace {

// Whether two row lists differ only in titles, enabled states and shortcuts, so
// that the actions can be updated in place (an open menu stays open).
bool sameShape(const std::vector<MenuRow>& a, const std::vector<MenuRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Titles, enabled states and shortcuts are not compared. For example, a pending version going
    // from 2.0 to 2.1, or becoming ready to install, keeps the shape, and only the first title
    // changes.
    if (a[i].separator != b[i].separator || a[i].action != b[i].action) return false;
  }
  return true;
}

void apply(QAction& action, const MenuRow& row) {
  action.setText(row.title);
  action.setEnabled(row.enabled);
  action.setData(static_cast<int>(row.action));
  // An empty shortcut clears any key sequence the action had before, which matters because actions
  // are reused in place.
  action.setShortcut(row.shortcut.isEmpty() ? QKeySequence() : QKeySequence(row.shortcut));
}

}  // namespace

void MenuContent::rebuild() {
  std::vector<MenuRow> rows = menuRows(state());
  // Identical rows mean nothing changed, so the menu is not touched at all.
  if (rows == rows_) return;
  if (sameShape(rows, rows_)) {
    const QList<QAction*> actions = menu_.actions();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Separators are actions too, and the menu was built from rows_ in order, so row i is action
      // i. Separator rows have nothing to update.
      if (!rows[i].separator) apply(*actions[static_cast<qsizetype>(i)], rows[i]);
    }
    rows_ = std::move(rows);
    return;
  }
  rows_ = std::move(rows);
  // An action may be the one whose trigger led here: the old ones are deleted
  // once control is back in the event loop.
  for (QAction* old : menu_.actions()) {
    // Removed at once so the new actions added below are the only ones the menu lists; only the
    // deletion itself waits.
    menu_.removeAction(old);
    old->deleteLater();
  }
  for (const MenuRow& row : rows_) {
    if (row.separator) {
      menu_.addSeparator();
      continue;
    }
    apply(*menu_.addAction(row.title), row);
  }
}

QAction* MenuContent::itemForKeys(const QKeySequence& keys) const {
  for (QAction* action : menu_.actions()) {
    // Disabled items never match. A pressed Ctrl+, finds Settings, and Ctrl+Q finds Quit.
    if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == keys) return action;
  }
  return nullptr;
}

bool MenuContent::eventFilter(QObject* watched, QEvent* event) {
  // Accepting the ShortcutOverride keeps the key from being taken as an application shortcut, so
  // the KeyPress that follows reaches this filter.
  const bool keys = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
  if (watched != &menu_ || !keys) return QObject::eventFilter(watched, event);
  auto* press = static_cast<QKeyEvent*>(event);
  QAction* item = itemForKeys(QKeySequence(press->keyCombination()));
  if (item == nullptr) return QObject::eventFilter(watched, event);
  press->accept();
  if (event->type() == QEvent::KeyPress) {
    // The menu closes first. trigger() then leads through the menu's triggered signal to run(),
    // the same path a click takes.
    menu_.hide();
    item->trigger();
  }
  return true;
}

void MenuContent::run(MenuAction action) {
  // The log line is written before the callback runs. Quit and none write nothing.
  if (const auto line = menuLogLine(action)) Logger(lcMenu()).log(line->toStdString());
  const auto call = [](const std::function<void()>& callback) {
    // A callback left empty at start-up makes its item do nothing beyond the log line.
    if (callback) callback();
  };
  switch (action) {
    case MenuAction::update:
      call(callbacks_.installOrCheckForUpdates);
      break;
    case MenuAction::showLastRedactedFile:
      call(callbacks_.showLastRedactedFile);
      break;
    case MenuAction::settings:
      call(callbacks_.showSettings);
      break;
    case MenuAction::welcome:
      call(callbacks_.showWelcome);
      break;
    case MenuAction::checkForUpdates:
      call(callbacks_.checkForUpdates);
      break;
    case MenuAction::quit:
      // Quit calls no callback.
      QCoreApplication::quit();
      break;
    case MenuAction::none:
      break;
  }
}

}  // namespace velquin
