// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/Banners.h"

namespace velquin {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// A call to `destination`: the notification service, or one server by its unique name.
QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {},
                  const QString& destination = service) {
  QDBusMessage message = QDBusMessage::createMethodCall(destination, objectPath, interfaceName, method);
  message.setArguments(arguments);
  return message;
}

}  // namespace

DBusNotifier::DBusNotifier(FileRevealer& revealer, std::function<void()> installOrCheckForUpdates,
                           QObject* parent)
    : QObject(parent), revealer_(revealer), installOrCheckForUpdates_(std::move(installOrCheckForUpdates)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  connected_ = bus.isConnected();
  // Without a session bus, post() drops every banner, so waiting_ never grows.
  if (!connected_) return;
  bus.connect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
              SLOT(onActionInvoked(uint, QString, QDBusMessage)));
  bus.connect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
              SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
  auto* owners = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            // An empty new owner means the server left; only a fresh owner is asked, and its
            // answer releases the banners queued meanwhile.
            if (!newOwner.isEmpty()) askCapabilities();
          });
  askCapabilities();
}

void DBusNotifier::askCapabilities() {
  // Clearing bodyMarkup_ makes post() queue banners until this answer comes. For example, with
  // asks 1 and 2 in flight, the reply to ask 1 sees capabilityAsk_ equal to 2 and is ignored.
  bodyMarkup_.reset();
  const std::uint64_t ask = ++capabilityAsk_;
  auto* watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("GetCapabilities"))), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ask](QDBusPendingCallWatcher* self) {
    self->deleteLater();
    if (ask != capabilityAsk_) return;
    QDBusPendingReply<QStringList> reply = *self;
    // A failed call counts as no markup, so the queue is still flushed, with unescaped bodies.
    bodyMarkup_ = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
    std::vector<Pending> waiting = std::move(waiting_);
    waiting_.clear();
    // Queued banners are sent in the order they were posted.
    for (const Pending& banner : waiting) send(banner);
  });
}

QString DBusNotifier::escapedBody(const QString& body) {
  QString escaped;
  escaped.reserve(body.size());
  // A single pass never escapes the '&' of an entity it has just written: "a<b&c" becomes
  // "a&lt;b&amp;c".
  for (QChar c : body) {
    if (c == u'&') escaped += QStringLiteral("&amp;");
    else if (c == u'<') escaped += QStringLiteral("&lt;");
    else if (c == u'>') escaped += QStringLiteral("&gt;");
    else escaped += c;
  }
  return escaped;
}

void DBusNotifier::postRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                                const QStringList& failures) {
  const std::optional<Banners::Banner> banner = Banners::redacted(entries, batchTitle, failures, QDir::homePath());
  // When Banners::redacted gives no banner, nothing is posted.
  if (!banner) return;
  std::vector<std::filesystem::path> copies;
  // The copies are kept with the banner as paths, so a click can reveal them by their exact bytes.
  for (const TrayEntry& entry : entries) copies.push_back(entry.redacted);
  post({banner->title, banner->body, banner->userInfo, std::nullopt, std::move(copies)});
}

void DBusNotifier::postUpdateAvailable(const QString& version, bool readyToInstall) {
  // closeUpdateBanner bumps the generation and then the new banner takes the next one. For
  // example, with a pending banner of generation 3, the close makes it 4 and this banner gets 5,
  // so the reply for 3 closes its banner.
  closeUpdateBanner();
  const Banners::Banner banner = Banners::updateAvailable(version, readyToInstall);
  post({banner.title, banner.body, banner.userInfo, ++updateGeneration_, {}});
}

void DBusNotifier::clearUpdateNotice() { closeUpdateBanner(); }

void DBusNotifier::postNotice(const QString& title, const QString& body, ShownFile shows) {
  post({title, body, {}, std::nullopt, {}, true, std::move(shows)});
}

void DBusNotifier::closeUpdateBanner() {
  // An update banner whose id has not arrived yet is closed when it arrives.
  ++updateGeneration_;
  // Only a banner whose id has already arrived can be closed here; one still pending is closed in
  // send's reply handler.
  if (updateBanner_) closeNotification(*updateBanner_);
  updateBanner_.reset();
}

void DBusNotifier::authorizationStatus(std::function<void(AuthorizationStatus)> done) {
  if (probe_) {
    probe_(std::move(done));
    return;
  }
  // Without a probe the answer still comes on a later event-loop turn, never inside this call.
  QMetaObject::invokeMethod(this, [done = std::move(done)] { done(AuthorizationStatus::notDetermined); },
                            Qt::QueuedConnection);
}

void DBusNotifier::post(Pending banner) {
  if (!connected_) return;
  // While the capabilities are unknown the banner is queued; a known answer, true or false, sends
  // it.
  if (!bodyMarkup_) {
    waiting_.push_back(std::move(banner));
    return;
  }
  send(banner);
}

void DBusNotifier::send(const Pending& banner) {
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velquin")},
                          {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
  const QString body = *bodyMarkup_ ? escapedBody(banner.body) : banner.body;
  // A notice without a file gets no actions, so it has nothing to click; every other banner gets
  // "default".
  const QStringList actions = banner.notice && !banner.shows
                                  ? QStringList{}
                                  : QStringList{QStringLiteral("default"), QStringLiteral("Show")};
  const QDBusMessage message =
      call(QStringLiteral("Notify"), {QStringLiteral("Velquin"), QVariant::fromValue<uint>(0),
                                      QStringLiteral("velquin"), banner.title, body, actions, hints,
                                      QVariant::fromValue<int>(-1)});
  // Replies in flight are counted, so an early click is kept only while some reply could still
  // name it.
  ++outstandingReplies_;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, banner](QDBusPendingCallWatcher* self) {
    self->deleteLater();
    QDBusPendingReply<uint> reply = *self;
    const bool known = !reply.isError();
    // The key pairs the id with the replying server's unique name, so a restarted server's reused
    // ids do not collide.
    const BannerKey key{reply.reply().service(), known ? reply.value() : 0};
    const bool clickedEarly = known && earlyClicks_.erase(key) > 0;
    // Once no reply is outstanding, no early click left can ever match one, so all are dropped.
    if (--outstandingReplies_ == 0) earlyClicks_.clear();
    if (!known) return;
    if (banner.updateGeneration) {
      // A newer update banner or clearUpdateNotice came after this one was posted, so it is closed
      // as soon as its id is known.
      if (*banner.updateGeneration != updateGeneration_) {
        closeNotification(key);
        return;
      }
      updateBanner_ = key;
    }
    shown_[key] = Shown{banner.userInfo, banner.notice, banner.shows, banner.copies};
    if (memory_ && !banner.copies.empty()) {
      memory_->remember(key.first.toStdString(), key.second, banner.copies, currentDate());
    }
    // The entry is stored first, so the early click runs the same way a later click would.
    if (clickedEarly) carryOut(shown_[key]);
  });
}

void DBusNotifier::closeNotification(const BannerKey& banner) {
  // The entry is dropped locally at once, so a click that arrives before the server closes the
  // banner is ignored.
  shown_.erase(banner);
  // Asked of the server that gave the id: a server started since may have given
  // it to another program's banner.
  QDBusConnection::sessionBus().asyncCall(
      call(QStringLiteral("CloseNotification"), {QVariant::fromValue(banner.second)}, banner.first));
}

void DBusNotifier::onActionInvoked(uint id, const QString&, const QDBusMessage& signal) {
  const BannerKey key{signal.service(), id};
  const auto found = shown_.find(key);
  if (found != shown_.end()) {
    carryOut(found->second);
    return;
  }
  if (memory_) {
    // A banner from an earlier run of the program is found only through the memory, by its server
    // and id.
    if (const auto copies = memory_->copies(key.first.toStdString(), id, currentDate())) {
      revealExisting(*copies);
      return;
    }
  }
  // A click is kept only while a Notify reply could still name it; otherwise it is dropped.
  if (outstandingReplies_ > 0) {
    earlyClicks_.insert(key);
  }
}

void DBusNotifier::carryOut(const Shown& banner) {
  if (banner.notice) {
    if (banner.shows) revealExisting({banner.shows()});
    return;
  }
  const Banners::ClickAction action = Banners::clickAction(banner.userInfo);
  if (action.installUpdate) {
    if (installOrCheckForUpdates_) installOrCheckForUpdates_();
    return;
  }
  // The paths a redaction banner names are its copies: revealed by their bytes,
  // so a name that is not valid UTF-8 is found as it is.
  std::vector<std::filesystem::path> copies;
  for (const QString& path : action.pathsToReveal) {
    // A copy is matched by its decoded name; with no match, the string is encoded back into a
    // path.
    const auto copy = std::find_if(banner.copies.begin(), banner.copies.end(),
                                   [&](const std::filesystem::path& candidate) {
                                     return QFile::decodeName(candidate.c_str()) == path;
                                   });
    copies.push_back(copy != banner.copies.end() ? *copy
                                                 : std::filesystem::path(QFile::encodeName(path).toStdString()));
  }
  revealExisting(copies);
}

void DBusNotifier::revealExisting(const std::vector<std::filesystem::path>& copies) {
  std::vector<std::filesystem::path> existing;
  for (const std::filesystem::path& copy : copies) {
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (std::filesystem::exists(copy, error)) existing.push_back(copy);
  }
  if (!existing.empty()) revealer_.reveal(existing);
}

void DBusNotifier::onNotificationClosed(uint id, uint, const QDBusMessage& signal) {
  const BannerKey key{signal.service(), id};
  shown_.erase(key);
  if (memory_) memory_->forget(key.first.toStdString(), id, currentDate());
  // The update slot is cleared, so a later closeUpdateBanner does not close an id the server has
  // already dropped.
  if (updateBanner_ == key) updateBanner_.reset();
}

}  // namespace velquin
