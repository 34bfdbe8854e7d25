// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the program at login through an XDG autostart entry.
//
// The entry is "velquin.desktop" in "$XDG_CONFIG_HOME/autostart" (else
// "~/.config/autostart"). status() is enabled while that file exists and neither
// says Hidden=true nor X-GNOME-Autostart-enabled=false; notFound when the
// program's executable cannot be resolved; notRegistered otherwise. There is no
// approval step on Linux, so requiresApproval is never reported here (the value
// exists for callers that show it).
//
// registerItem() writes the entry atomically (the folder is made when missing):
// Type=Application, Name=Velquin, X-GNOME-Autostart-enabled=true and Exec= the
// executable's absolute path ("$APPIMAGE" when set, else the running program),
// quoted by the Desktop Entry rules. unregisterItem() removes the entry; when the
// system's autostart folders ("$XDG_CONFIG_DIRS", else "/etc/xdg", each with
// "/autostart") hold an entry of the same name, it writes a user entry with
// Hidden=true instead, which masks the system one. Both throw LoginItemError whose
// text is the operating system's reason ("Not a directory"). GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "app/core/SettingsEffects.h"

namespace velquin {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItemService : public LoginItem {
 public:
  struct Environment {
    QString configHome;         // the user's autostart folder's parent
    QStringList configDirs;     // the system's, in order of preference
    QString executable;         // absolute path; empty when unknown
  };

  // The environment of this process: XDG variables, $APPIMAGE, the program's path.
  static Environment processEnvironment();

  LoginItemService();
  // The program's service over processEnvironment(), made on first use.
  static LoginItemService& shared();
  explicit LoginItemService(Environment environment);

  virtual LoginItemStatus status() const;
  void registerItem() override;
  void unregisterItem() override;

  QString entryPath() const;

 private:
  bool systemEntryExists() const;
  void writeEntry(const QByteArray& contents);

  Environment environment_;
};

// `path` as one argument of a Desktop Entry Exec key: in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash, and '%' doubled; then every
// backslash escaped again for the string value the key is.
QString desktopEntryExecArgument(const QString& path);

}  // namespace velquin
