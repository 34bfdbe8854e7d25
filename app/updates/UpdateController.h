// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one observable view of the updater, read by the menu and the
// General settings tab, and the delegate that turns updates found in the
// background into a pending update and one banner per version and stage.
//
// Each observed field has its own signal, emitted only when the value changes.
// automaticallyChecks and automaticallyDownloads are written through to the
// backend on every assignment, changed or not. setPending announces a (version,
// stage) pair once: it logs, stores "<version>|<true|false>" under
// "notifiedUpdate" and posts the update banner through the Notifier, unless that
// key is already the stored one. checkForUpdates returns at once; the check
// starts at the next turn of the event loop, and not at all once the controller
// is gone. Nothing starts before start(). GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/updates/UpdaterBackend.h"
#include "app/updates/UpdaterDelegate.h"
#include "library/tray/Date.h"

namespace velquin {

class Notifier;
class SettingsStore;

class UpdateController : public QObject, private UpdaterDelegate {
  Q_OBJECT

 public:
  struct Pending {
    QString version;
    bool readyToInstall = false;
    bool operator==(const Pending&) const = default;
  };

  UpdateController(UpdaterBackend& backend, SettingsStore& store, QObject* parent = nullptr);
  ~UpdateController() override;

  // Over the feed updater of this build and the program's settings store.
  static UpdateController& shared();

  // Where banners go; none until the program wires one.
  void setNotifier(Notifier* notifier) { notifier_ = notifier; }

  // False in a build without an update feed (see UpdaterBackend::hasFeed).
  bool hasFeed() const { return backend_.hasFeed(); }
  const std::optional<Pending>& pending() const { return pending_; }
  bool canCheckForUpdates() const { return canCheckForUpdates_; }
  const std::optional<Date>& lastCheck() const { return lastCheck_; }
  bool automaticallyChecks() const { return automaticallyChecks_; }
  void setAutomaticallyChecks(bool checks);
  bool automaticallyDownloads() const { return automaticallyDownloads_; }
  void setAutomaticallyDownloads(bool downloads);

  void start();
  void refreshCanCheckForUpdates();
  // Installs a downloaded update at once when there is one, else checks.
  void installOrCheckForUpdates();
  void checkForUpdates();

  void setPending(const QString& version, bool readyToInstall);
  void clearPending();

 signals:
  void pendingChanged();
  void canCheckForUpdatesChanged();
  void lastCheckChanged();
  void automaticallyChecksChanged();
  void automaticallyDownloadsChanged();

 private:
  bool willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) override;
  void didFinishUpdateCycle() override;
  bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) override;
  void willHandleShowingUpdate(bool updaterShows, const UpdateItem& item, int stage) override;
  void didReceiveUserAttention(const UpdateItem& item) override;
  void willFinishUpdateSession() override;

  void setLastCheck(const std::optional<Date>& lastCheck);

  UpdaterBackend& backend_;
  SettingsStore& store_;
  Notifier* notifier_ = nullptr;

  std::optional<Pending> pending_;
  bool canCheckForUpdates_ = false;
  std::optional<Date> lastCheck_;
  bool automaticallyChecks_ = false;
  bool automaticallyDownloads_ = false;
  std::function<void()> installNow_;
};

}  // namespace velquin
