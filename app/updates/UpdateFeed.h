// SPDX-License-Identifier: GPL-3.0-or-later
// The update feed: its verified bytes in, its items out.
//
//   <updates><item version="1.5.0" displayVersion="1.5" url="…" length="…"
//                  signature="base64" notes="https://…"/></updates>
//
// parseUpdateFeed reads at most maxItems items; every item needs a dotted numeric
// version, a url allowed for updates (relative ones resolve against the feed),
// a length from 1 to maxDownloadBytes and a base64 Ed25519 signature of 64 bytes;
// notes is optional. The XML is read without network, DTD or entities; a
// document type declaration is refused. Anything else throws UpdateFeedError.
// newestUpdate picks the item with the greatest version above `current`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

namespace velquin {

struct FeedItem {
  QString version;
  QString displayVersion;
  QUrl url;
  qint64 length = 0;
  QByteArray signature;  // 64 raw bytes
  QUrl notes;
};

class UpdateFeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr qint64 maxFeedBytes = 1024 * 1024;
inline constexpr int maxFeedItems = 200;
inline constexpr qint64 maxDownloadBytes = qint64(1) << 30;

std::vector<FeedItem> parseUpdateFeed(const QByteArray& xml, const QUrl& feedUrl);

// Compares dotted numeric versions ("1.10" > "1.9", "1.5" == "1.5.0"): <0, 0, >0.
// Nothing when either is not a dotted numeric version.
std::optional<int> compareVersions(const QString& a, const QString& b);

std::optional<FeedItem> newestUpdate(const std::vector<FeedItem>& items, const QString& current);

}  // namespace velquin
