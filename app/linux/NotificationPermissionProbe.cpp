// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotificationPermissionProbe.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

#include <memory>

namespace velquin {
namespace {

// The well-known bus name of the notification server. Both questions to the bus daemon ask about
// it.
const QString notificationService = QStringLiteral("org.freedesktop.Notifications");

// Builds a method call addressed to the bus daemon itself, not to the notification server. So
// neither question can start a server or wait on one.
QDBusMessage busCall(const QString& method, const QList<QVariant>& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), method);
  message.setArguments(arguments);
  return message;
}

// Runs `answer` with the reply once `call` finishes, on the GUI thread.
template <typename Reply>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& call,
                  std::function<void(const Reply&)> answer) {
  // The watcher has no parent. The deleteLater in its finished handler is what frees it, after
  // exactly one reply, error or time-out.
  auto* watcher = new QDBusPendingCallWatcher(
      bus.asyncCall(call, NotificationPermissionProbe::timeoutMilliseconds));
  // The watcher is also the connection's context object, so the connection ends with it.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [answer = std::move(answer)](QDBusPendingCallWatcher* self) {
                     self->deleteLater();
                     // The typed reply is built from the finished pending call, so isError() and
                     // value() are ready and never block.
                     answer(Reply(*self));
                   });
}

// Queued on the application object, so `done` runs on a later event-loop turn and never inside the
// caller's call. A QCoreApplication must exist.
void answerLater(std::function<void(NotificationPermissionProbe::Status)> done,
                 NotificationPermissionProbe::Status status) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [done = std::move(done), status] { done(status); },
      Qt::QueuedConnection);
}

}  // namespace

void NotificationPermissionProbe::operator()(std::function<void(Status)> done) const {
  if (!bus_.isConnected()) {
    answerLater(std::move(done), Status::notDetermined);
    return;
  }
  // The lambda captures a copy of the connection and not `this`. The reply may arrive after the
  // probe object is gone.
  whenAnswered<QDBusPendingReply<bool>>(
      bus_, busCall(QStringLiteral("NameHasOwner"), {notificationService}),
      [bus = bus_, done = std::move(done)](const QDBusPendingReply<bool>& owned) {
        // A bus error or the time-out gives notDetermined, never denied.
        if (owned.isError()) return done(Status::notDetermined);
        // A running server answers the question at once. The second round trip is only for a name
        // with no owner.
        if (owned.value()) return done(Status::authorized);
        // The outer lambda is not mutable, so its `done` is const and is copied, not moved, into
        // the inner one.
        whenAnswered<QDBusPendingReply<QStringList>>(
            bus, busCall(QStringLiteral("ListActivatableNames")),
            [done](const QDBusPendingReply<QStringList>& names) {
              if (names.isError()) return done(Status::notDetermined);
              // A name listed as activatable counts as authorized even though nothing is started.
              // A name that is neither owned nor activatable leaves the status undetermined.
              done(names.value().contains(notificationService) ? Status::authorized
                                                               : Status::notDetermined);
            });
      });
}

}  // namespace velquin
