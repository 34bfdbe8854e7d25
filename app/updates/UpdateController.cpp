// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/UpdateController.h"

#include "app/core/AssignIfChanged.h"

#include <QPointer>
#include <QTimer>

#include "app/core/LogCategories.h"
#include "app/core/Notifier.h"
#include "app/core/SettingsKeys.h"
#include "app/core/SettingsStore.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/UpdateTexts.h"

namespace velquin {
UpdateController::UpdateController(UpdaterBackend& backend, SettingsStore& store, QObject* parent)
    : QObject(parent), backend_(backend), store_(store) {
  // Registering as the backend's delegate routes its callbacks (willInstallUpdateOnQuit,
  // willHandleShowingUpdate and the rest) to the private overrides below, from construction on.
  backend_.setDelegate(this);
}

UpdateController::~UpdateController() {
  // Replacing the handler with an empty function drops the closure that start() installed, so the
  // backend keeps nothing that calls into this controller once it is gone.
  backend_.onCanCheckForUpdatesChanged({});
  backend_.setDelegate(nullptr);
}

UpdateController& UpdateController::shared() {
  // Created on first call with no parent and never deleted, so the shared controller lives until
  // the process exits and its destructor does not run.
  static UpdateController* const controller =
      new UpdateController(FeedUpdater::shared(), SettingsStore::shared());
  return *controller;
}

void UpdateController::setAutomaticallyChecks(bool checks) {
  // The signal fires only on a real change, but the backend is written on every call; in start()
  // this writes back the very value just read from the backend.
  assignIfChanged(automaticallyChecks_, checks, [this] { emit automaticallyChecksChanged(); });
  backend_.setAutomaticallyChecksForUpdates(checks);
}

void UpdateController::setAutomaticallyDownloads(bool downloads) {
  assignIfChanged(automaticallyDownloads_, downloads, [this] { emit automaticallyDownloadsChanged(); });
  backend_.setAutomaticallyDownloadsUpdates(downloads);
}

void UpdateController::start() {
  // The QPointer lets the handler outlive the controller: once the controller is destroyed, a
  // later call from the backend does nothing.
  QPointer<UpdateController> self(this);
  backend_.onCanCheckForUpdatesChanged([self] {
    if (self) self->refreshCanCheckForUpdates();
  });
  // Read once here so the property is correct before the backend reports any change.
  refreshCanCheckForUpdates();
  backend_.start();
  // These reads come after backend_.start(), so they mirror the backend's settings as they stand
  // once it has started.
  setAutomaticallyChecks(backend_.automaticallyChecksForUpdates());
  setAutomaticallyDownloads(backend_.automaticallyDownloadsUpdates());
  setLastCheck(backend_.lastUpdateCheckDate());
}

void UpdateController::refreshCanCheckForUpdates() {
  assignIfChanged(canCheckForUpdates_, backend_.canCheckForUpdates(),
          [this] { emit canCheckForUpdatesChanged(); });
}

void UpdateController::installOrCheckForUpdates() {
  if (!installNow_) {
    checkForUpdates();
    return;
  }
  // std::exchange empties installNow_ before the installer runs, so a second call, even one made
  // during installation, checks instead of installing twice.
  const std::function<void()> installNow = std::exchange(installNow_, {});
  qCInfo(lcUpdates).noquote() << UpdateTexts::installingLine();
  installNow();
}

void UpdateController::checkForUpdates() {
  // A zero-delay single shot with this as context runs at the next turn of the event loop, and Qt
  // drops it if the controller is destroyed first.
  QTimer::singleShot(0, this, [this] { backend_.checkForUpdates(); });
}

void UpdateController::setPending(const QString& version, bool readyToInstall) {
  const Pending update{version, readyToInstall};
  // Reporting the same version and stage again does nothing: no signal, no log line, no banner.
  if (pending_ == update) return;
  pending_ = update;
  emit pendingChanged();
  qCInfo(lcUpdates).noquote() << UpdateTexts::waitingLine(version, readyToInstall);
  // For version 2.1 downloaded the key is "2.1|true"; because it is kept in the settings store,
  // each version and stage gets at most one banner, even across runs.
  const QString key = UpdateTexts::notifiedKey(version, readyToInstall);
  if (store_.string(SettingsKeys::notifiedUpdate) == key) return;
  // The key is stored before the notifier test, so a version announced while no Notifier is set
  // counts as notified.
  store_.set(SettingsKeys::notifiedUpdate, key);
  if (notifier_) notifier_->postUpdateAvailable(version, readyToInstall);
}

void UpdateController::clearPending() {
  // notifiedUpdate is left stored, so the same version and stage will not post a banner again
  // later.
  assignIfChanged(pending_, std::optional<Pending>(), [this] { emit pendingChanged(); });
  // The banner is removed even when nothing was pending.
  if (notifier_) notifier_->clearUpdateNotice();
}

void UpdateController::setLastCheck(const std::optional<Date>& lastCheck) {
  assignIfChanged(lastCheck_, lastCheck, [this] { emit lastCheckChanged(); });
}

bool UpdateController::willInstallUpdateOnQuit(const UpdateItem& item,
                                               std::function<void()> installNow) {
  // The installer is kept for installOrCheckForUpdates; returning true tells the backend the
  // program handles immediate installation.
  installNow_ = std::move(installNow);
  setPending(item.displayVersion, true);
  return true;
}

// Runs after every check, completed or not; lastCheckChanged fires only when the date differs.
void UpdateController::didFinishUpdateCycle() { setLastCheck(backend_.lastUpdateCheckDate()); }

// Returning false leaves showing a scheduled update to the program, which does so through pending
// and its banner.
bool UpdateController::shouldHandleShowingScheduledUpdate(const UpdateItem&, bool) { return false; }

void UpdateController::willHandleShowingUpdate(bool updaterShows, const UpdateItem& item, int stage) {
  // When the updater shows the update in its own window, no pending update or banner is made.
  if (updaterShows) return;
  // Stage 0 means not downloaded, so readyToInstall is false; any other stage gives true.
  setPending(item.displayVersion, stage != 0);
}

void UpdateController::didReceiveUserAttention(const UpdateItem&) {
  // Only the banner goes; the pending update stays until the session ends.
  if (notifier_) notifier_->clearUpdateNotice();
}

// Closing the updater's window clears both the pending update and its banner.
void UpdateController::willFinishUpdateSession() { clearPending(); }

}  // namespace velquin
