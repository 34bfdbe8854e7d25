// SPDX-License-Identifier: GPL-3.0-or-later
// A service on the test's private session bus, on a connection of its own: it owns
// a well-known name, records every method call to one object path, and answers
// each through a reply function, or holds the replies until released.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

#include "tests/app/support/PrivateSessionBus.h"

namespace velquin::test {

class FakeDBusService final : public QDBusVirtualObject {
 public:
  // Makes the reply (arguments appended to `reply`) for one call.
  using Answer = std::function<void(const QDBusMessage& call, QDBusMessage& reply)>;

  FakeDBusService(const QString& service, const QString& path, Answer answer = {})
      : connection_(QDBusConnection::connectToBus(PrivateSessionBus::instance().address(),
                                                  "fake-" + service)),
        service_(service),
        path_(path),
        answer_(std::move(answer)) {
    if (!connection_.registerVirtualObject(path, this) || !connection_.registerService(service)) {
      throw std::runtime_error("cannot register the fake service");
    }
  }

  ~FakeDBusService() override {
    connection_.unregisterService(service_);
    connection_.unregisterObject(path_);
    QDBusConnection::disconnectFromBus(connection_.name());
  }

  // While held, calls are recorded but not answered.
  void holdReplies(bool hold) {
    hold_ = hold;
    if (!hold) {
      for (const QDBusMessage& call : held_) {
        reply(call);
      }
      held_.clear();
    }
  }

  const std::vector<QDBusMessage>& calls() const { return calls_; }
  // The unique bus name of the service's connection (the sender of its replies).
  QString uniqueName() const { return connection_.baseService(); }
  std::size_t heldCount() const { return held_.size(); }

  void emitSignal(const QString& interface, const QString& name, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(path_, interface, name);
    message.setArguments(arguments);
    connection_.send(message);
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    calls_.push_back(message);
    if (hold_) {
      message.setDelayedReply(true);
      held_.append(message);
    } else {
      reply(message);
    }
    return true;
  }

 private:
  void reply(const QDBusMessage& call) {
    QDBusMessage reply = call.createReply();
    if (answer_) {
      answer_(call, reply);
    }
    connection_.send(reply);
  }

  QDBusConnection connection_;
  QString service_;
  QString path_;
  Answer answer_;
  bool hold_ = false;
  std::vector<QDBusMessage> calls_;
  QList<QDBusMessage> held_;
};

}  // namespace velquin::test
