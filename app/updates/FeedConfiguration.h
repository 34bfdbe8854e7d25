// SPDX-License-Identifier: GPL-3.0-or-later
// Where updates come from: the feed's address and the key that signs it.
//
// The build sets both (VELQUIN_UPDATE_FEED_URL, VELQUIN_UPDATE_PUBLIC_KEY);
// environment variables of the same names override them. A configuration is
// usable only when the address is https (http only to 127.0.0.1 or ::1) and the
// key is base64 of exactly 32 bytes (an Ed25519 public key); otherwise the
// updater never checks and nothing reaches the network. A feed that was given
// but is unusable is refused with a reason (never the address itself): an empty
// address means no feed at all, which is no refusal.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velquin {

struct FeedOutcome;

struct FeedConfiguration {
  QUrl feedUrl;
  QByteArray publicKey;  // 32 raw bytes

  // The build's values overridden by the environment, or why they are refused.
  static FeedOutcome fromBuildAndEnvironment();
  static FeedOutcome check(const QString& url, const QString& base64Key);
  // Nothing when `url` or `base64Key` is missing or unusable.
  static std::optional<FeedConfiguration> make(const QString& url, const QString& base64Key);
};

struct FeedOutcome {
  std::optional<FeedConfiguration> configuration;
  QString refusal;  // empty when usable or when no feed was given
};

// Why `url` may not be fetched for updates; empty when it may (https, or http to
// the loopback address; no user information).
QString updateUrlRefusal(const QUrl& url);
bool isAllowedUpdateUrl(const QUrl& url);

}  // namespace velquin
