// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/GeneralSettingsModel.h"

#include "app/core/AppSettings.h"
#include "app/core/PathText.h"
#include "app/core/RelativeDate.h"
#include "app/settings/SettingsTexts.h"
#include "app/updates/UpdateController.h"

namespace velquin {

// The login status is read once here and cached until reloadLoginStatus() runs.
GeneralSettingsModel::GeneralSettingsModel(AppSettings& settings, UpdateController& updates,
                                           LoginItemService& loginItem, Environment environment,
                                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      updates_(updates),
      loginItem_(loginItem),
      environment_(std::move(environment)),
      loginStatus_(loginItem.status()) {
  // The signals share one signature, which lets them sit in one list; each forwards to changed().
  for (auto signal : {&AppSettings::saveToFolderChanged, &AppSettings::outputFolderChanged,
                      &AppSettings::trayRetentionChanged, &AppSettings::offerScreenshotsChanged}) {
    connect(&settings_, signal, this, &GeneralSettingsModel::changed);
  }
  for (auto signal : {&UpdateController::canCheckForUpdatesChanged, &UpdateController::lastCheckChanged,
                      &UpdateController::automaticallyChecksChanged,
                      &UpdateController::automaticallyDownloadsChanged}) {
    connect(&updates_, signal, this, &GeneralSettingsModel::changed);
  }
}

void GeneralSettingsModel::reloadLoginStatus() {
  loginStatus_ = loginItem_.status();
  emit changed();
}

bool GeneralSettingsModel::isLaunchAtLoginOn() const {
  // A login item still awaiting approval counts as on.
  return loginStatus_ == LoginItemStatus::enabled || loginStatus_ == LoginItemStatus::requiresApproval;
}

void GeneralSettingsModel::toggleLaunchAtLogin(bool on) {
  // A successful change clears any earlier error; a failure keeps the exception's message for the
  // view. Either way the status is read again and changed() is emitted.
  try {
    settings_.setLaunchAtLogin(on);
    loginError_.reset();
  } catch (const std::exception& error) {
    loginError_ = SettingsTexts::couldNotChangeLoginItem(QString::fromUtf8(error.what()));
  }
  reloadLoginStatus();
}

bool GeneralSettingsModel::saveLocation() const { return settings_.saveToFolder(); }

void GeneralSettingsModel::setSaveLocation(bool inFolder) {
  // Choosing the folder setting with no folder stored opens the chooser instead. If it is
  // cancelled, saveToFolder stays as it was, and changed() lets the view put its control back.
  if (inFolder && !settings_.outputFolder()) {
    chooseFolder();
    emit changed();
    return;
  }
  settings_.setSaveToFolder(inFolder);
}

void GeneralSettingsModel::chooseFolder() {
  // Without a chooser in the environment, the request does nothing.
  if (!environment_.chooseFolder) return;
  const std::optional<std::filesystem::path> folder = environment_.chooseFolder(settings_.outputFolder());
  if (!folder) return;
  settings_.setOutputFolder(folder);
  settings_.setSaveToFolder(true);
}

bool GeneralSettingsModel::showsFolderRow() const {
  // The row stays visible while a folder is remembered, even with saving to it off;
  // folderRowEnabled greys it out in that case.
  return settings_.saveToFolder() || settings_.outputFolder().has_value();
}

bool GeneralSettingsModel::folderRowEnabled() const { return settings_.saveToFolder(); }

QString GeneralSettingsModel::abbreviatedPath(const std::filesystem::path& folder) const {
  return shownFolder(folder, environment_.home);
}

QString GeneralSettingsModel::versionString() const {
  // An empty part becomes "?", so version "1.2" with no build reads "1.2 (?)".
  const auto part = [](const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; };
  return part(environment_.version) + QStringLiteral(" (") + part(environment_.build) +
         QLatin1Char(')');
}

std::optional<QString> GeneralSettingsModel::lastCheckedText() const {
  const std::optional<Date>& lastCheck = updates_.lastCheck();
  // With no check recorded there is no text at all.
  if (!lastCheck) return std::nullopt;
  return SettingsTexts::lastChecked(relativeDateText(*lastCheck, environment_.now(), environment_.locale));
}

}  // namespace velquin
