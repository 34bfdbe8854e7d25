// SPDX-License-Identifier: GPL-3.0-or-later
// What the General settings tab shows and does, without widgets.
//
// It keeps no setting of its own: it reads and writes AppSettings and the
// UpdateController, and reads the login item's status when made, on
// reloadLoginStatus() (each time the tab is shown) and after each use of the
// toggle. changed() is emitted whenever anything it answers may differ.
//
// - Launch at login is on for enabled and requiresApproval. Toggling asks
//   AppSettings::setLaunchAtLogin; a failure sets loginError to "Couldn't change
//   it: " and the reason, a success clears it; nothing else clears it.
// - The save location is saveToFolder. Choosing "In a folder" without a folder
//   runs the folder chooser and stores nothing itself; the chooser sets the
//   folder and then saveToFolder only when a folder was chosen.
// - The folder row shows while saving to a folder or once a folder is set, and is
//   enabled only while saving to a folder.
// - abbreviatedPath writes a folder inside the home folder as "~/…".
// - versionString is "<version> (<build>)", "?" for an empty part.
// - lastCheckedText is "Last checked " and the last check relative to the clock's
//   now, in `locale` (empty: the user's); nothing without a last check.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/platform/LoginItemService.h"
#include "library/tray/Date.h"

namespace velquin {

class AppSettings;
class UpdateController;

class GeneralSettingsModel : public QObject {
  Q_OBJECT

 public:
  using FolderChooser = std::function<std::optional<std::filesystem::path>(
      const std::optional<std::filesystem::path>& startFolder)>;

  struct Environment {
    FolderChooser chooseFolder;
    QString home;
    QString version;
    QString build;
    std::function<Date()> now;
    std::string locale;
  };

  GeneralSettingsModel(AppSettings& settings, UpdateController& updates, LoginItemService& loginItem,
                       Environment environment, QObject* parent = nullptr);

  AppSettings& settings() { return settings_; }
  UpdateController& updates() { return updates_; }

  LoginItemStatus loginStatus() const { return loginStatus_; }
  void reloadLoginStatus();
  bool isLaunchAtLoginOn() const;
  void toggleLaunchAtLogin(bool on);
  const std::optional<QString>& loginError() const { return loginError_; }

  bool saveLocation() const;
  void setSaveLocation(bool inFolder);
  void chooseFolder();
  bool showsFolderRow() const;
  bool folderRowEnabled() const;

  QString abbreviatedPath(const std::filesystem::path& folder) const;
  QString versionString() const;
  std::optional<QString> lastCheckedText() const;

 signals:
  void changed();

 private:
  AppSettings& settings_;
  UpdateController& updates_;
  LoginItemService& loginItem_;
  Environment environment_;
  LoginItemStatus loginStatus_;
  std::optional<QString> loginError_;
};

}  // namespace velquin
