// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/FeedFetch.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace velquin {
namespace {

// Qt aborts a request when no bytes move for this long. It is not a limit on the total time.
constexpr int transferTimeoutMs = 30'000;

QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(transferTimeoutMs);
  // The cache is neither read nor written, so every check sees the server's current answer and
  // nothing fetched is kept.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  return network.get(request);
}

// The reason a finished reply failed, or an empty text when it succeeded.
QString replyError(QNetworkReply& reply) {
  // The status is 0 when no HTTP answer came, for example when the connection failed.
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply.error() == QNetworkReply::NoError && status == 200) return {};
  if (status != 0 && status != 200) {
    const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // For example, 404 with "Not Found" gives "The server answered 404 Not Found."; with an empty
    // phrase, "404 ." becomes "404.".
    return QStringLiteral("The server answered %1 %2.").arg(status).arg(phrase).replace(
        QStringLiteral(" ."), QStringLiteral("."));
  }
  // When there is no HTTP status, the network's own reason is used.
  return reply.errorString();
}

}  // namespace

void fetchBytes(QNetworkAccessManager& network, const QUrl& url, qint64 maxBytes,
                const QString& tooLarge, QObject* context, std::function<void(FetchResult)> done) {
  QNetworkReply* reply = get(network, url);
  // The body and the refused flag are shared because both handlers use them after this function
  // has returned.
  auto body = std::make_shared<QByteArray>();
  auto refused = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::readyRead, context, [reply, body, refused, maxBytes] {
    if (*refused) return;
    // At most one byte past the bound is ever held. With maxBytes 1024 and 1000 bytes already
    // held, this reads up to 25, which is enough to notice an overflow without buffering the rest.
    body->append(reply->read(maxBytes + 1 - body->size()));
    if (body->size() > maxBytes) {
      *refused = true;
      // Aborting still emits finished. The refused flag makes that handler report `tooLarge`
      // rather than the abort's error.
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, context,
                   [reply, body, refused, maxBytes, tooLarge, done = std::move(done)] {
                     // deleteLater is used because the reply is still emitting the signal that
                     // runs this handler.
                     reply->deleteLater();
                     // This collects bytes that arrived without a last readyRead.
                     if (!*refused) body->append(reply->read(maxBytes + 1 - body->size()));
                     // The size is checked before the status, so an oversize body is reported as
                     // too large even when the server also answered with an error.
                     if (*refused || body->size() > maxBytes) {
                       done({std::nullopt, tooLarge});
                       return;
                     }
                     const QString error = replyError(*reply);
                     if (!error.isEmpty()) {
                       done({std::nullopt, error});
                       return;
                     }
                     done({*body, {}});
                   });
  // When `context` dies first, the reply is aborted, and the handlers bound to `context` are
  // already disconnected, so `done` never runs.
  QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
}

void downloadFile(QNetworkAccessManager& network, const QUrl& url, qint64 length,
                  const QString& path, QObject* context, std::function<void(QString)> done) {
  auto file = std::make_shared<QFile>(path);
  // NewOnly fails when `path` already exists, so no existing file is overwritten.
  if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    done(file->errorString());
    return;
  }
  // Permissions are narrowed before any downloaded byte is written.
  file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QNetworkReply* reply = get(network, url);
  // A 1 MiB buffer bounds memory: Qt stops reading from the socket while the buffer is full and
  // waits until drain empties it.
  reply->setReadBufferSize(1 << 20);
  auto problem = std::make_shared<QString>();
  auto drain = [reply, file, problem, length] {
    while (problem->isEmpty() && reply->bytesAvailable() > 0) {
      const QByteArray chunk = reply->read(1 << 20);
      // For example, with length 1000, pos 900 and a 200-byte chunk, the chunk is refused whole
      // and none of it is written.
      if (file->pos() + chunk.size() > length) {
        *problem = QStringLiteral("The download is longer than announced.");
      } else if (file->write(chunk) != chunk.size()) {
        *problem = file->errorString();
      }
    }
    // The first problem stops reading, and the reply is aborted if it is still running. When this
    // runs from finished, the reply is already done.
    if (!problem->isEmpty() && reply->isRunning()) reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, context, drain);
  QObject::connect(reply, &QNetworkReply::finished, context,
                   [reply, file, problem, length, drain, done = std::move(done)] {
                     reply->deleteLater();
                     drain();
                     // Reasons are checked in order: this function's own problem first, then the
                     // network or HTTP reason, then flush, then the final size.
                     QString error = *problem;
                     if (error.isEmpty()) error = replyError(*reply);
                     if (error.isEmpty() && !file->flush()) error = file->errorString();
                     if (error.isEmpty() && file->size() != length) {
                       error = QStringLiteral("The download is shorter than announced.");
                     }
                     file->close();
                     // A failed download never leaves a partial file behind.
                     if (!error.isEmpty()) file->remove();
                     done(error);
                   });
  QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
}

}  // namespace velquin
