// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/E2EProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace velquin {
namespace {

QRect rootRect(const QWidget& widget) {
  // Mapping the widget's origin gives its top-left corner in global coordinates; the size is the
  // widget's own.
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

QString shownText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  // Widgets other than labels and buttons fall back to a "text" property; a widget without one
  // yields an empty string.
  return widget.property("text").toString();
}

// True when a button showing `shown` shows `wanted`, whole or shortened at the
// end with an ellipsis (a row too narrow for its titles).
bool showsTitle(const QString& shown, const QString& wanted) {
  // A lone ellipsis is rejected. The length check stops the ellipsis from standing for nothing.
  // For example, "Save…" matches "Save to File". "Sav…" does not match "Sav", since 3 < 4.
  if (shown == wanted) return true;
  if (shown.size() < 2 || !shown.endsWith(QChar(0x2026))) return false;
  return wanted.startsWith(shown.chopped(1)) && wanted.size() >= shown.size();
}

// Children of a visible top-level are listed only when they are visible themselves. Top-levels
// come before their children, and locate takes the first match in this order.
QList<QWidget*> visibleWidgets() {
  QList<QWidget*> widgets;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    widgets << top;
    for (QWidget* child : top->findChildren<QWidget*>()) {
      if (child->isVisible()) widgets << child;
    }
  }
  return widgets;
}

}  // namespace

std::unique_ptr<E2EProbe> E2EProbe::fromEnvironment() {
  // Only the exact value "1" enables the probe; a failed registration yields no probe.
  if (qgetenv("VELQUIN_E2E_PROBE") != "1") return nullptr;
  auto probe = std::make_unique<E2EProbe>();
  if (!probe->registerOnSessionBus()) return nullptr;
  return probe;
}

bool E2EProbe::registerOnSessionBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  if (!bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAllSlots)) return false;
  if (!bus.registerService(QLatin1String(kServiceName))) {
    // The object is unregistered when the name is taken, so no half-registered path stays on the
    // bus.
    bus.unregisterObject(QStringLiteral("/"));
    return false;
  }
  return true;
}

QRect E2EProbe::Rect(const QString& name) {
  Found found;
  // For a D-Bus caller the error reply replaces the return value. A direct call gets the default
  // Found, an empty rect and empty text.
  if (!locate(name, found)) notFound(name);
  return found.rect;
}

QString E2EProbe::Text(const QString& name) {
  Found found;
  if (!locate(name, found)) notFound(name);
  return found.text;
}

bool E2EProbe::locate(const QString& name, Found& found) const {
  if (name == QLatin1String("trayIcon")) {
    if (!trayIcon_ || !trayIcon_->isVisible()) return false;
    found = {trayIcon_->geometry(), trayIcon_->toolTip()};
    // With no tray host the icon's geometry can be invalid; this then counts as not found.
    return found.rect.isValid();
  }
  const QList<QWidget*> widgets = visibleWidgets();
  if (name.startsWith(QLatin1String("menu:"))) {
    // mid(5) strips "menu:". Hidden actions are skipped, and the first menu with a matching action
    // wins.
    const QString title = name.mid(5);
    for (QWidget* widget : widgets) {
      const auto* menu = qobject_cast<const QMenu*>(widget);
      if (!menu) continue;
      for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->text() != title) continue;
        const QRect rect = menu->actionGeometry(action);
        found = {QRect(menu->mapToGlobal(rect.topLeft()), rect.size()), action->text()};
        return true;
      }
    }
    return false;
  }
  const bool byText = name.startsWith(QLatin1String("button:"));
  // mid(7) strips "button:"; the result is used only when byText holds.
  const QString text = name.mid(7);
  for (QWidget* widget : widgets) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // A name without the prefix is compared to objectName for any widget, not only buttons.
    const bool matches = byText ? (button && showsTitle(button->text(), text)) : widget->objectName() == name;
    if (!matches) continue;
    found = {rootRect(*widget), shownText(*widget)};
    return true;
  }
  return false;
}

void E2EProbe::notFound(const QString& name) {
  if (calledFromDBus()) {
    sendErrorReply(QStringLiteral("velquin.E2EProbe.NotFound"),
                   QStringLiteral("Nothing visible is named \"%1\"").arg(name));
  }
}

}  // namespace velquin
