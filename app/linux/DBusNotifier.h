// SPDX-License-Identifier: GPL-3.0-or-later
// Banners through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
//
// Every banner is one asynchronous Notify with the "default" action "Show";
// errors and a missing server or bus are ignored, so posting always returns at
// once. The server's capabilities are asked at the start and again whenever
// another server takes the name (a new owner of org.freedesktop.Notifications);
// banners posted before the answer wait for it. When the server offers "body-markup", '&', '<' and '>' in
// a body are escaped, so a file name is shown as it is.
//
// An id belongs to the server that gave it: the unique bus name that sent the
// Notify reply. A server started since (a restart of the desktop's notification
// daemon) numbers its banners from 1 again, so an id is known only together with
// the sender of the signal that names it.
//
// A click (ActionInvoked with any key) on one of this run's banners is decided by
// Banners::clickAction: the update calls the update callback; paths are revealed,
// only those that still exist, in order, and nothing when none does. A notice
// offers the Show action only when it names a file to show, and a click on it
// reveals that file, asked for when clicked, when it exists. Ids this run
// did not post are ignored, unless the banner memory set with setBannerMemory
// knows them: a redaction banner's id, server and copies are remembered there when
// its id arrives, so a click after a restart of the program still reveals the
// copies that exist. NotificationClosed forgets an id, in the memory too. A click
// that is delivered before the Notify reply naming its id (the bus gives no order
// between a reply and a signal) is kept while replies are outstanding and carried
// out when that reply arrives from the same server. One update banner at most is
// shown: a new one, or clearUpdateNotice, closes the previous one (asking the
// server that gave its id), also when its id arrives later. authorizationStatus asks the permission probe set
// with setAuthorizationProbe, and answers notDetermined without one.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/core/BannerMemory.h"
#include "app/core/Notifier.h"
#include "app/platform/FileRevealer.h"

namespace velquin {

class DBusNotifier final : public QObject, public Notifier {
  Q_OBJECT

 public:
  using AuthorizationProbe = std::function<void(std::function<void(AuthorizationStatus)>)>;

  DBusNotifier(FileRevealer& revealer, std::function<void()> installOrCheckForUpdates,
               QObject* parent = nullptr);

  void setAuthorizationProbe(AuthorizationProbe probe) { probe_ = std::move(probe); }
  // Not owned; must outlive this notifier. Null (the default) remembers nothing.
  void setBannerMemory(BannerMemory* memory) { memory_ = memory; }

  void postRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                    const QStringList& failures = {}) override;
  void postUpdateAvailable(const QString& version, bool readyToInstall) override;
  void clearUpdateNotice() override;
  void postNotice(const QString& title, const QString& body, ShownFile shows) override;
  void authorizationStatus(std::function<void(AuthorizationStatus)> done) override;

  // Escapes '&', '<' and '>' for a server that reads bodies as markup.
  static QString escapedBody(const QString& body);

 private slots:
  void onActionInvoked(uint id, const QString& key, const QDBusMessage& signal);
  void onNotificationClosed(uint id, uint reason, const QDBusMessage& signal);

 private:
  // A banner's id together with the unique bus name of the server that gave it.
  using BannerKey = std::pair<QString, uint>;

  struct Pending {
    QString title;
    QString body;
    QVariantMap userInfo;
    std::optional<std::uint64_t> updateGeneration;  // set for an update banner
    std::vector<std::filesystem::path> copies;      // a redaction banner's copies
    bool notice = false;
    ShownFile shows;  // a notice's file to reveal; unset: no action
  };
  // What a click on a banner of this run does.
  struct Shown {
    QVariantMap userInfo;
    bool notice = false;
    ShownFile shows;
    std::vector<std::filesystem::path> copies;  // by their bytes, for the paths to reveal
  };

  void askCapabilities();
  void post(Pending banner);
  void send(const Pending& banner);
  void closeNotification(const BannerKey& banner);
  void closeUpdateBanner();
  void carryOut(const Shown& banner);
  void revealExisting(const std::vector<std::filesystem::path>& copies);

  FileRevealer& revealer_;
  std::function<void()> installOrCheckForUpdates_;
  AuthorizationProbe probe_;
  BannerMemory* memory_ = nullptr;
  bool connected_ = false;
  std::optional<bool> bodyMarkup_;  // unknown until the capabilities arrive
  std::uint64_t capabilityAsk_ = 0;  // the newest ask; earlier answers are stale
  std::vector<Pending> waiting_;
  std::map<BannerKey, Shown> shown_;
  int outstandingReplies_ = 0;
  std::set<BannerKey> earlyClicks_;  // clicked banners whose Notify reply is outstanding
  std::uint64_t updateGeneration_ = 0;  // the newest update banner posted
  std::optional<BannerKey> updateBanner_;
};

}  // namespace velquin
