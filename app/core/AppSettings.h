// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings, kept in the SettingsStore and applied where they act.
//
// GUI thread only. The six settings are read once, when the object is made, with
// these rules (absent or mistyped values give the default):
// - "trayRetention": integer 3600 is one hour, 604800 one week, anything else one
//   day; written as the seconds;
// - "saveToFolder", "detectNames": the store's boolean reading; default false;
// - "outputFolder": an absolute path string, else none; none removes the key;
// - "customTerms": a string array, cleaned by CustomTermList::cleaned when read
//   (not written back); written exactly as assigned;
// - "offerScreenshots": true, false, 0 or 1 as a Boolean; anything else true.
// Every assignment writes its key and runs its effect, changed or not (assigning
// the current retention makes the tray check its entries again); the property's
// signal is emitted only when the value changed. The effects: trayRetention calls
// the RetentionTarget with the seconds; offerScreenshots starts or stops the
// ScreenshotWatching. Effects not wired yet are skipped. Reading the settings
// has no effect.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "app/core/SettingsEffects.h"
#include "app/core/SettingsStore.h"
#include "library/redaction/OutputDestination.h"
#include "library/tray/TrayRetention.h"

namespace velquin {

class AppSettings : public QObject {
  Q_OBJECT

 public:
  explicit AppSettings(SettingsStore& store, QObject* parent = nullptr);

  // The program's settings over SettingsStore::shared(), made on first use.
  static AppSettings& shared();

  void setRetentionTarget(RetentionTarget* target) { retentionTarget_ = target; }
  void setScreenshotWatching(ScreenshotWatching* watching) { screenshotWatching_ = watching; }
  void setLoginItem(LoginItem* loginItem) { loginItem_ = loginItem; }

  TrayRetention trayRetention() const { return trayRetention_; }
  void setTrayRetention(TrayRetention retention);

  bool saveToFolder() const { return saveToFolder_; }
  void setSaveToFolder(bool saveToFolder);

  const std::optional<std::filesystem::path>& outputFolder() const { return outputFolder_; }
  void setOutputFolder(const std::optional<std::filesystem::path>& folder);

  const QStringList& customTerms() const { return customTerms_; }
  void setCustomTerms(const QStringList& terms);
  // Removes every entry equal to `term` (case and accents significant), writes the
  // list and emits customTermsChanged, also when no entry matched.
  void removeCustomTerm(const QString& term);

  bool detectNames() const { return detectNames_; }
  void setDetectNames(bool detectNames);

  bool offerScreenshots() const { return offerScreenshots_; }
  void setOfferScreenshots(bool offer);

  // The folder when saveToFolder is on and a folder is set; else next to the original.
  OutputDestination outputDestination() const;
  // With saveToFolder on and a folder set: whether that folder is not an
  // existing directory (a path naming a file counts as missing). Else false.
  bool outputFolderMissing() const;

  // When "loginItemSetUp" is false in `store`: writes it true first, then asks
  // the login item to register; a failure is dropped and not retried.
  void setUpLoginItemOnce(SettingsStore& store);
  // Registers or unregisters; throws LoginItemError. Touches no key.
  void setLaunchAtLogin(bool launch);

 signals:
  void trayRetentionChanged();
  void saveToFolderChanged();
  void outputFolderChanged();
  void customTermsChanged();
  void detectNamesChanged();
  void offerScreenshotsChanged();

 private:
  SettingsStore& store_;
  RetentionTarget* retentionTarget_ = nullptr;
  ScreenshotWatching* screenshotWatching_ = nullptr;
  LoginItem* loginItem_ = nullptr;

  TrayRetention trayRetention_;
  bool saveToFolder_;
  std::optional<std::filesystem::path> outputFolder_;
  QStringList customTerms_;
  bool detectNames_;
  bool offerScreenshots_;
};

}  // namespace velquin
