// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace velquin::test {

LoopbackHttpServer::LoopbackHttpServer() {
  // Port 0 lets the system choose a free port, and url() reads it back through serverPort().
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      // The socket is the context object, so both connections end when deleteLater destroys the
      // socket after it disconnects.
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QUrl LoopbackHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::answer(QTcpSocket* socket) {
  // Bytes can arrive in several pieces. The request so far is kept in a dynamic property on the
  // socket and answered only once the blank line that ends the headers has arrived. The "answered"
  // flag stops later readyRead signals from writing a second response.
  QByteArray request = socket->property("request").toByteArray() + socket->readAll();
  socket->setProperty("request", request);
  if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
  socket->setProperty("answered", true);
  // The path is the second word of the request line, so "GET /feed.xml HTTP/1.1" gives
  // "/feed.xml". A request line with a single word gives an empty path, which is counted and
  // answered like any other.
  const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
  const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
  ++requests_[path];
  const Response response = responses_.value(path, Response{404, "not found", -1});
  // When the announced length is larger than the body, the client is still waiting for bytes when
  // the connection closes.
  const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
  const QByteArray reason = response.status == 200 ? "OK" : response.status == 404 ? "Not Found" : "Error";
  socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason +
                "\r\nContent-Length: " + QByteArray::number(length) +
                "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
  socket->write(response.body);
  socket->disconnectFromHost();
}

}  // namespace velquin::test
