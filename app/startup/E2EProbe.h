// SPDX-License-Identifier: GPL-3.0-or-later
// A test seam for the end-to-end suite, off unless VELQUIN_E2E_PROBE=1: the bus
// name "velquin.E2EProbe" on the session bus with the object "/" (interface
// "velquin.E2EProbe") that locates what a user would click. It changes nothing
// the program does.
//
// Rect(name) answers the rectangle in root-window coordinates and Text(name) the
// shown text of: a visible widget whose objectName is `name`; "button:<text>", a
// visible button showing that text (or its start and an ellipsis, when its row
// shortened it); "menu:<title>", the action of that title in
// an open menu; "trayIcon", the tray icon. Anything not found (or not visible)
// answers the D-Bus error "velquin.E2EProbe.NotFound". GUI thread only; needs a
// QApplication.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QString>

#include <memory>

namespace velquin {

class E2EProbe final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "velquin.E2EProbe")

 public:
  static constexpr char kServiceName[] = "velquin.E2EProbe";

  // The probe when the environment asks for it and the bus takes the name; else none.
  static std::unique_ptr<E2EProbe> fromEnvironment();

  // Registers on the session bus; false when the bus or the name is not available.
  bool registerOnSessionBus();

  // The icon "trayIcon" names; none until set.
  void setTrayIcon(QSystemTrayIcon* icon) { trayIcon_ = icon; }

 public slots:
  QRect Rect(const QString& name);
  QString Text(const QString& name);

 private:
  struct Found {
    QRect rect;
    QString text;
  };
  bool locate(const QString& name, Found& found) const;
  void notFound(const QString& name);

  QPointer<QSystemTrayIcon> trayIcon_;
};

}  // namespace velquin
