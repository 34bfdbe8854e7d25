// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace velquin {
namespace {

// How long a launch waits for a running instance that takes no command: one
// starting up listens within seconds, and one on its way out ends within seconds.
constexpr int releaseWaitMs = 10000;
constexpr int socketWaitMs = 2000;

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& folder, QObject* parent)
    : QObject(parent),
      socketPath_(QString::fromStdString((folder / "velquin.socket").string())),
      lock_(QString::fromStdString((folder / "velquin.lock").string())) {
  // Only a dead owner makes the lock stale, never its age.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  lock_.unlock();
}

QString SingleInstance::commandFromArguments(const QStringList& arguments) {
  for (const QString& argument : arguments.mid(1)) {
    for (const char* name : {"settings", "welcome", "check-for-updates", "quit"}) {
      if (argument == QStringLiteral("--") + QLatin1String(name)) return QLatin1String(name);
    }
  }
  return QStringLiteral("activate");
}

SingleInstance::Outcome SingleInstance::acquire(const QString& command, bool waitForRelease) {
  if (waitForRelease) {
    if (!lock_.tryLock(releaseWaitMs)) return Outcome::busy;
    return listen() ? Outcome::primary : Outcome::busy;
  }
  QDeadlineTimer deadline(releaseWaitMs);
  while (true) {
    if (lock_.tryLock(0)) return listen() ? Outcome::primary : Outcome::busy;
    if (forward(command)) return Outcome::forwarded;
    if (deadline.hasExpired()) return Outcome::busy;
    QThread::msleep(50);
  }
}

void SingleInstance::stopListening() {
  if (!server_) return;
  server_->close();
  server_.reset();
  QLocalServer::removeServer(socketPath_);
}

bool SingleInstance::listen() {
  // A socket file left by a crashed instance would make listen() fail.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    server_.reset();
    lock_.unlock();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommand(socket); });
      readCommand(socket);
    }
  });
  return true;
}

void SingleInstance::readCommand(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const QString command = QString::fromUtf8(socket->readLine()).trimmed();
    // The answer goes out before the command runs: "quit" ends the event loop.
    socket->write("ok\n");
    socket->flush();
    if (!command.isEmpty()) emit commandReceived(command);
  }
}

bool SingleInstance::forward(const QString& command) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(socketWaitMs)) return false;
  socket.write(command.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(socketWaitMs)) return false;
  // The answer says the running instance has read the command.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(socketWaitMs)) return false;
  }
  return true;
}

}  // namespace velquin
