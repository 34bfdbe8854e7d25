// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/AppSettings.h"

#include <QFile>
#include <QJsonArray>

#include <string>
#include <vector>

#include "app/core/SettingsKeys.h"
#include "library/detection/CustomTermList.h"

namespace velquin {
namespace {

TrayRetention readRetention(const SettingsStore& store) {
  const std::optional<TrayRetention> stored =
      trayRetentionFromRawValue(store.integer(SettingsKeys::trayRetention));
  // Only one hour and one week are kept as stored. A missing, unknown or other value reads as one
  // day.
  if (stored == TrayRetention::oneHour || stored == TrayRetention::oneWeek) return *stored;
  return TrayRetention::oneDay;
}

std::optional<std::filesystem::path> readOutputFolder(const SettingsStore& store) {
  const std::optional<QString> stored = store.string(SettingsKeys::outputFolder);
  // Only absolute paths are accepted; a relative or missing value means no folder.
  if (!stored || !stored->startsWith(QLatin1Char('/'))) return std::nullopt;
  // encodeName turns the text into the file system's byte encoding; setOutputFolder turns it back
  // with decodeName.
  return std::filesystem::path(QFile::encodeName(*stored).toStdString());
}

QStringList readCustomTerms(const SettingsStore& store) {
  const std::optional<QStringList> stored = store.stringArray(SettingsKeys::customTerms);
  if (!stored) return {};
  std::vector<std::u16string> terms;
  for (const QString& term : *stored) terms.push_back(term.toStdU16String());
  QStringList cleaned;
  // Stored terms pass through CustomTermList::cleaned before use, so what is read can differ from
  // what was stored.
  for (const std::u16string& term : CustomTermList::cleaned(terms)) {
    cleaned << QString::fromStdU16String(term);
  }
  return cleaned;
}

bool readOfferScreenshots(const SettingsStore& store) {
  const QJsonValue stored = store.object(SettingsKeys::offerScreenshots);
  if (stored.isBool()) return stored.toBool();
  // A JSON boolean, or a number that is exactly 0 or 1, is honoured; anything else, including a
  // missing key, means screenshots are offered.
  if (stored.isDouble() && (stored.toDouble() == 0 || stored.toDouble() == 1)) {
    return stored.toDouble() == 1;
  }
  return true;
}

// Stores `value` in `field`, then runs `write` (the key and effect) every time and
// `changed` (the signal) only when the value differs.
template <typename T, typename Write, typename Emit>
void assign(T& field, const T& value, Write write, Emit changed) {
  // The comparison must come before the assignment, which makes the two equal.
  const bool differs = !(field == value);
  field = value;
  write();
  if (differs) changed();
}

}  // namespace

// Each value is read from the store once, here; the getters and setters use only the fields
// afterward.
AppSettings::AppSettings(SettingsStore& store, QObject* parent)
    : QObject(parent),
      store_(store),
      trayRetention_(readRetention(store)),
      saveToFolder_(store.boolean(SettingsKeys::saveToFolder)),
      outputFolder_(readOutputFolder(store)),
      customTerms_(readCustomTerms(store)),
      detectNames_(store.boolean(SettingsKeys::detectNames)),
      offerScreenshots_(readOfferScreenshots(store)) {}

AppSettings& AppSettings::shared() {
  // Created on first call and not deleted, so it lives until the process ends; it reads the shared
  // store at that first call.
  static AppSettings* const settings = new AppSettings(SettingsStore::shared());
  return *settings;
}

void AppSettings::setTrayRetention(TrayRetention retention) {
  assign(
      trayRetention_, retention,
      [&] {
        store_.set(SettingsKeys::trayRetention, QJsonValue(qint64(rawValue(retention))));
        // The retention target is told the interval on every call, even when the value is
        // unchanged.
        if (retentionTarget_) retentionTarget_->setRetention(interval(retention));
      },
      [this] { emit trayRetentionChanged(); });
}

void AppSettings::setSaveToFolder(bool saveToFolder) {
  assign(
      saveToFolder_, saveToFolder,
      [&] { store_.set(SettingsKeys::saveToFolder, saveToFolder); },
      [this] { emit saveToFolderChanged(); });
}

void AppSettings::setOutputFolder(const std::optional<std::filesystem::path>& folder) {
  assign(
      outputFolder_, folder,
      [&] {
        if (folder) {
          store_.set(SettingsKeys::outputFolder, QFile::decodeName(folder->c_str()));
        } else {
          // Removing the key, rather than storing an empty string, makes the next read give no
          // folder.
          store_.remove(SettingsKeys::outputFolder);
        }
      },
      [this] { emit outputFolderChanged(); });
}

void AppSettings::setCustomTerms(const QStringList& terms) {
  assign(
      customTerms_, terms,
      [&] { store_.set(SettingsKeys::customTerms, QJsonArray::fromStringList(terms)); },
      [this] { emit customTermsChanged(); });
}

void AppSettings::removeCustomTerm(const QString& term) {
  // Unlike the setters, this writes and emits even when `term` was not in the list.
  customTerms_.removeAll(term);
  store_.set(SettingsKeys::customTerms, QJsonArray::fromStringList(customTerms_));
  emit customTermsChanged();
}

void AppSettings::setDetectNames(bool detectNames) {
  assign(
      detectNames_, detectNames,
      [&] { store_.set(SettingsKeys::detectNames, detectNames); },
      [this] { emit detectNamesChanged(); });
}

void AppSettings::setOfferScreenshots(bool offer) {
  assign(
      offerScreenshots_, offer,
      [&] {
        store_.set(SettingsKeys::offerScreenshots, offer);
        // The watcher is started or stopped on every call, even when the value did not change.
        if (!screenshotWatching_) return;
        if (offer) {
          screenshotWatching_->start();
        } else {
          screenshotWatching_->stop();
        }
      },
      [this] { emit offerScreenshotsChanged(); });
}

OutputDestination AppSettings::outputDestination() const {
  // The folder is used only when saving to a folder is on and a folder is set; otherwise output
  // goes next to the original.
  if (saveToFolder_ && outputFolder_) return OutputDestination::folder(*outputFolder_);
  return OutputDestination::nextToOriginal();
}

bool AppSettings::outputFolderMissing() const {
  if (!saveToFolder_ || !outputFolder_) return false;
  std::error_code error;
  // The error_code overload does not throw; a failed check counts as a missing folder.
  return !std::filesystem::is_directory(*outputFolder_, error);
}

void AppSettings::setUpLoginItemOnce(SettingsStore& store) {
  if (store.boolean(SettingsKeys::loginItemSetUp)) return;
  // The flag is stored before registering, so a failed registration is not retried at a later
  // start.
  store.set(SettingsKeys::loginItemSetUp, true);
  if (!loginItem_) return;
  try {
    loginItem_->registerItem();
  } catch (const std::exception&) {
    // Registration is attempted once; the user can turn it on in the settings.
  }
}

void AppSettings::setLaunchAtLogin(bool launch) {
  // Unlike setUpLoginItemOnce, this throws without a service, and errors from registering or
  // unregistering reach the caller.
  if (!loginItem_) throw LoginItemError("The login item service is not available.");
  if (launch) {
    loginItem_->registerItem();
  } else {
    loginItem_->unregisterItem();
  }
}

}  // namespace velquin
