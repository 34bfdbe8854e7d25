// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/FeedConfiguration.h"

#include <QHostAddress>

namespace velquin {
namespace {

// A variable that is set, even to an empty value, wins over the build's value. An empty URL then
// means no feed in check.
QString setting(const char* name, const char* built) {
  return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromUtf8(built);
}

}  // namespace

QString updateUrlRefusal(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("the address is not a valid web address");
  if (!url.userInfo().isEmpty()) return QStringLiteral("the address carries a user name or password");
  // https is accepted for any host once user information is absent.
  if (url.scheme() == QLatin1String("https")) return {};
  if (url.scheme() != QLatin1String("http")) return QStringLiteral("the address is neither https nor http");
  const bool loopback = QHostAddress(url.host()).isLoopback() &&
                        (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("::1"));
  return loopback ? QString() : QStringLiteral("plain http is allowed only to 127.0.0.1 or ::1");
}

bool isAllowedUpdateUrl(const QUrl& url) { return updateUrlRefusal(url).isEmpty(); }

FeedOutcome FeedConfiguration::check(const QString& url, const QString& base64Key) {
  // An empty URL means no feed at all: there is neither a configuration nor a refusal, and the key
  // is not looked at.
  if (url.isEmpty()) return {};
  const QUrl feedUrl(url, QUrl::StrictMode);
  if (const QString refusal = updateUrlRefusal(feedUrl); !refusal.isEmpty()) return {std::nullopt, refusal};
  const auto key = QByteArray::fromBase64Encoding(base64Key.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  // An empty key gets its own reason, which is clearer than the length reason it would otherwise
  // get.
  if (base64Key.isEmpty()) return {std::nullopt, QStringLiteral("no public key is set")};
  // The key must decode strictly, with no invalid characters, to exactly 32 raw bytes.
  if (!key || key.decoded.size() != 32) {
    return {std::nullopt, QStringLiteral("the public key is not base64 of 32 bytes")};
  }
  return {FeedConfiguration{feedUrl, key.decoded}, {}};
}

std::optional<FeedConfiguration> FeedConfiguration::make(const QString& url, const QString& base64Key) {
  // make drops the refusal reason and keeps only the configuration.
  return check(url, base64Key).configuration;
}

FeedOutcome FeedConfiguration::fromBuildAndEnvironment() {
  return check(setting("VELQUIN_UPDATE_FEED_URL", VELQUIN_UPDATE_FEED_URL),
               setting("VELQUIN_UPDATE_PUBLIC_KEY", VELQUIN_UPDATE_PUBLIC_KEY));
}

}  // namespace velquin
