// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP/1.1 server on 127.0.0.1 and a free port, in the test's own event loop.
//
// Each path answers what was set for it (404 otherwise), one request per
// connection. A response may announce more bytes than it sends (the connection
// then closes early). It counts connections and requests per path.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace velquin::test {

class LoopbackHttpServer : public QObject {
 public:
  struct Response {
    int status = 200;
    QByteArray body;
    qint64 announcedLength = -1;  // -1: the body's size
  };

  LoopbackHttpServer();

  QUrl url(const QString& path) const;
  void serve(const QString& path, Response response) { responses_[path] = std::move(response); }
  void remove(const QString& path) { responses_.remove(path); }

  int connections() const { return connections_; }
  int requests(const QString& path) const { return requests_.value(path); }

 private:
  void answer(class QTcpSocket* socket);

  QTcpServer server_;
  QHash<QString, Response> responses_;
  QHash<QString, int> requests_;
  int connections_ = 0;
};

}  // namespace velquin::test
