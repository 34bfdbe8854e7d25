// SPDX-License-Identifier: GPL-3.0-or-later
// notify-double [--capabilities CAP,CAP...]: owns org.freedesktop.Notifications and
// org.freedesktop.FileManager1 on the session bus (DBUS_SESSION_BUS_ADDRESS).
//
// Prints "ready" once both names are owned, then one JSON line per method call
// received, in arrival order: {"service": S, "member": M, "arguments": [...]}, with
// arrays as JSON arrays and a{sv} maps as JSON objects. Without --capabilities it
// offers "actions" and "body". Notify answers ids from 1 (or the id to replace),
// CloseNotification answers and emits NotificationClosed(id, 3), GetServerInformation
// names the double, FileManager1's methods answer empty. Two calls exist only for
// tests: Click(u id, s key) emits ActionInvoked(id, key) and Close(u id, u reason)
// emits NotificationClosed(id, reason). Exits 1 when a name is taken or the bus is
// missing; otherwise runs until it is terminated.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QJsonValue toJson(const QVariant& value);

QJsonValue toJson(const QDBusArgument& argument) {
  switch (argument.currentType()) {
    case QDBusArgument::MapType: {
      QJsonObject object;
      argument.beginMap();
      while (!argument.atEnd()) {
        argument.beginMapEntry();
        QString key;
        QDBusVariant value;
        argument >> key >> value;
        argument.endMapEntry();
        object.insert(key, toJson(value.variant()));
      }
      argument.endMap();
      return object;
    }
    case QDBusArgument::ArrayType: {
      QJsonArray array;
      argument.beginArray();
      while (!argument.atEnd()) {
        array.append(toJson(argument.asVariant()));
      }
      argument.endArray();
      return array;
    }
    default:
      return toJson(argument.asVariant());
  }
}

QJsonValue toJson(const QVariant& value) {
  if (value.userType() == qMetaTypeId<QDBusArgument>()) {
    return toJson(value.value<QDBusArgument>());
  }
  if (value.userType() == qMetaTypeId<QDBusVariant>()) return toJson(value.value<QDBusVariant>().variant());
  if (value.userType() == QMetaType::UChar) return static_cast<int>(value.value<uchar>());
  if (value.userType() == QMetaType::QStringList) return QJsonArray::fromStringList(value.toStringList());
  return QJsonValue::fromVariant(value);
}

class Double final : public QDBusVirtualObject {
 public:
  Double(QDBusConnection bus, QStringList capabilities)
      : bus_(std::move(bus)), capabilities_(std::move(capabilities)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& call, const QDBusConnection&) override {
    if (call.type() != QDBusMessage::MethodCallMessage) return false;
    record(call);
    QDBusMessage reply = call.createReply();
    const QString member = call.member();
    const QList<QVariant> arguments = call.arguments();
    if (call.path() == notificationsPath) {
      if (member == QLatin1String("GetCapabilities")) {
        reply << capabilities_;
      } else if (member == QLatin1String("GetServerInformation")) {
        reply << QStringLiteral("notify-double") << QStringLiteral("velquin") << QStringLiteral("1")
              << QStringLiteral("1.2");
      } else if (member == QLatin1String("Notify")) {
        const uint replaces = arguments.value(1).toUInt();
        reply << QVariant::fromValue(replaces != 0 ? replaces : ++lastId_);
      } else if (member == QLatin1String("CloseNotification")) {
        send(call.createReply());
        emitSignal(QStringLiteral("NotificationClosed"), {arguments.value(0), QVariant::fromValue(3u)});
        return true;
      } else if (member == QLatin1String("Click")) {
        send(call.createReply());
        emitSignal(QStringLiteral("ActionInvoked"), {arguments.value(0), arguments.value(1)});
        return true;
      } else if (member == QLatin1String("Close")) {
        send(call.createReply());
        emitSignal(QStringLiteral("NotificationClosed"), {arguments.value(0), arguments.value(1)});
        return true;
      }
    }
    send(reply);
    return true;
  }

 private:
  void record(const QDBusMessage& call) {
    QJsonArray arguments;
    for (const QVariant& argument : call.arguments()) arguments.append(toJson(argument));
    const QJsonObject line{{QStringLiteral("service"), call.path() == notificationsPath ? notifications : fileManager},
                           {QStringLiteral("member"), call.member()},
                           {QStringLiteral("arguments"), arguments}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
  }

  void send(const QDBusMessage& message) { bus_.send(message); }

  // Sent after the reply to the call that caused it, so the caller sees its answer
  // first. The arguments keep the types they arrived with (u, s or u).
  void emitSignal(const QString& name, const QList<QVariant>& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(notificationsPath, notifications, name);
    signal.setArguments(arguments);
    send(signal);
  }

  QDBusConnection bus_;
  QStringList capabilities_;
  uint lastId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  QCommandLineOption capabilities(QStringLiteral("capabilities"), QStringLiteral("Offered capabilities."),
                                  QStringLiteral("list"), QStringLiteral("actions,body"));
  parser.addOption(capabilities);
  parser.process(app);

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "notify-double: no session bus\n");
    return 1;
  }
  Double server(bus, parser.value(capabilities).split(QLatin1Char(','), Qt::SkipEmptyParts));
  const bool registered = bus.registerVirtualObject(notificationsPath, &server) &&
                          bus.registerVirtualObject(fileManagerPath, &server) &&
                          bus.interface()->registerService(notifications, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement) ==
                              QDBusConnectionInterface::ServiceRegistered &&
                          bus.interface()->registerService(fileManager, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement) ==
                              QDBusConnectionInterface::ServiceRegistered;
  if (!registered) {
    std::fprintf(stderr, "notify-double: cannot own the notification and file manager names\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
