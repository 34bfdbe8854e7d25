// SPDX-License-Identifier: GPL-3.0-or-later
// The updater backend over a signed feed.
//
// Without a usable FeedConfiguration it never checks: there is no last check,
// no delegate call and no connection, start() logs that no feed is configured or
// why the given one was refused, and a check the user asks for (always possible)
// shows UpdateTexts::noFeed instead; the two settings are still kept. Otherwise,
// while automaticallyChecks is on (default on; automaticallyDownloads defaults
// off), it checks 60 s after start() or after
// the setting turns on, then every 24 h. A check fetches the feed (≤ 1 MiB) and
// "<feed>.sig" (base64 Ed25519 over the feed's exact bytes), verifies, then
// parses; only then is it complete and the last check advances (stored as ISO
// 8601 UTC). The newest item above the program's version is the update.
// didFinishUpdateCycle follows every attempt; with a feed, canCheckForUpdates is
// false while a check or download runs.
//
// A scheduled check leaves showing the update to the delegate (stage 0). With
// automaticallyDownloads and an install target (see AppImageInstaller) it then
// downloads into the private cache folder, checks the length and the item's
// signature, and hands over installNow (willInstallUpdateOnQuit); a download
// that fails is deleted and logged, and nothing becomes ready. A ready update is
// installed when the program quits, or by installNow, which then relaunches the
// program with "--after-update" and quits. A check the user started shows the
// prompt's dialogs instead. Settings keys: "updaterLastCheck",
// "updaterAutomaticallyChecks", "updaterAutomaticallyDownloads". GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

#include "app/scheduling/Scheduler.h"
#include "app/updates/FeedConfiguration.h"
#include "app/updates/UpdateFeed.h"
#include "app/updates/UpdaterBackend.h"

class QNetworkAccessManager;

namespace velquin {

class SettingsStore;
class UpdatePrompt;

class FeedUpdater final : public QObject, public UpdaterBackend {
  Q_OBJECT

 public:
  struct Environment {
    std::optional<FeedConfiguration> configuration;
    QString currentVersion;
    Scheduler* scheduler = nullptr;
    SettingsStore* store = nullptr;
    UpdatePrompt* prompt = nullptr;
    QString appImage;     // "$APPIMAGE"; empty when not run as an AppImage
    QString cacheFolder;  // where downloads go, made with mode 0700
    std::function<void(const QString& program, const QStringList& arguments)> launch;
    std::function<void()> quit;
    std::function<void(const QUrl&)> openUrl;
    QString feedRefusal;  // why a given feed was refused, for the log
  };

  explicit FeedUpdater(Environment environment, QObject* parent = nullptr);
  ~FeedUpdater() override;

  // This process's updater: the build's feed, the system scheduler, the
  // program's settings store and message boxes.
  static FeedUpdater& shared();

  void setDelegate(UpdaterDelegate* delegate) override { delegate_ = delegate; }
  void onCanCheckForUpdatesChanged(std::function<void()> handler) override {
    canCheckChanged_ = std::move(handler);
  }

  bool hasFeed() const override;
  void start() override;
  bool canCheckForUpdates() const override;
  void checkForUpdates() override;

  bool automaticallyChecksForUpdates() const override;
  void setAutomaticallyChecksForUpdates(bool checks) override;
  bool automaticallyDownloadsUpdates() const override;
  void setAutomaticallyDownloadsUpdates(bool downloads) override;

  std::optional<Date> lastUpdateCheckDate() const override;

  // Installs a verified update, if one is ready, without relaunching.
  void installOnQuit();

 private:
  void schedule();
  void check(bool userStarted);
  void checkFetched(bool userStarted, const QByteArray& feed, const QByteArray& signature);
  void finishCheck(bool userStarted, const QString& error, const std::optional<FeedItem>& update);
  void offer(const FeedItem& update);
  void download(const FeedItem& update, bool installAfter, bool userStarted);
  void installNow();
  bool install();
  void setBusy(bool busy);

  Environment environment_;
  std::optional<QString> installTarget_;
  QNetworkAccessManager* network_ = nullptr;
  UpdaterDelegate* delegate_ = nullptr;
  std::function<void()> canCheckChanged_;
  Scheduler::Handle firstCheck_;
  Scheduler::Handle dailyCheck_;
  bool started_ = false;
  bool busy_ = false;
  std::optional<FeedItem> ready_;
  QString readyFile_;
};

}  // namespace velquin
