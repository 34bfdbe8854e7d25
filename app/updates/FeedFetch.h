// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded HTTP transfers for the updater.
//
// Each transfer times out after 30 s without progress, follows only redirects
// that are not less safe (never https to http), and finishes exactly once, on the
// GUI thread, unless `context` is destroyed first. A failure gives a readable
// reason: the network's own, an HTTP status other than 200, or a size beyond the
// bound.
// - fetchBytes: the body in memory, refused as soon as it passes `maxBytes`
//   (`tooLarge` is the reason then).
// - downloadFile: the body streamed into a new file at `path` (mode 0600), which
//   must come to exactly `length` bytes; on failure the file is removed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace velquin {

struct FetchResult {
  std::optional<QByteArray> body;  // set on success
  QString error;
};

void fetchBytes(QNetworkAccessManager& network, const QUrl& url, qint64 maxBytes,
                const QString& tooLarge, QObject* context, std::function<void(FetchResult)> done);

// `done` gets an empty reason on success.
void downloadFile(QNetworkAccessManager& network, const QUrl& url, qint64 length,
                  const QString& path, QObject* context, std::function<void(QString)> done);

}  // namespace velquin
