// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/FeedConfiguration.h"

#include <QHostAddress>

namespace velquin {
namespace {

QString setting(const char* name, const char* built) {
  return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromUtf8(built);
}

}  // namespace

bool isAllowedUpdateUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback() &&
         (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("::1"));
}

std::optional<FeedConfiguration> FeedConfiguration::make(const QString& url, const QString& base64Key) {
  const QUrl feedUrl(url, QUrl::StrictMode);
  if (url.isEmpty() || !isAllowedUpdateUrl(feedUrl)) return std::nullopt;
  const auto key = QByteArray::fromBase64Encoding(base64Key.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  if (!key || key.decoded.size() != 32) return std::nullopt;
  return FeedConfiguration{feedUrl, key.decoded};
}

std::optional<FeedConfiguration> FeedConfiguration::fromBuildAndEnvironment() {
  return make(setting("VELQUIN_UPDATE_FEED_URL", VELQUIN_UPDATE_FEED_URL),
              setting("VELQUIN_UPDATE_PUBLIC_KEY", VELQUIN_UPDATE_PUBLIC_KEY));
}

}  // namespace velquin
