// SPDX-License-Identifier: GPL-3.0-or-later
// Where updates come from: the feed's address and the key that signs it.
//
// The build sets both (VELQUIN_UPDATE_FEED_URL, VELQUIN_UPDATE_PUBLIC_KEY);
// environment variables of the same names override them. A configuration is
// usable only when the address is https (http only to 127.0.0.1 or ::1) and the
// key is base64 of exactly 32 bytes (an Ed25519 public key); otherwise the
// updater never checks and nothing reaches the network.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velquin {

struct FeedConfiguration {
  QUrl feedUrl;
  QByteArray publicKey;  // 32 raw bytes

  // The build's values overridden by the environment; nothing when unusable.
  static std::optional<FeedConfiguration> fromBuildAndEnvironment();
  // Nothing when `url` or `base64Key` is missing or unusable.
  static std::optional<FeedConfiguration> make(const QString& url, const QString& base64Key);
};

// https, or http to the loopback address; no user information.
bool isAllowedUpdateUrl(const QUrl& url);

}  // namespace velquin
