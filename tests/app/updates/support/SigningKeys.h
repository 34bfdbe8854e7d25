// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh Ed25519 key pair for one test, and the update feed it signs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <sodium.h>

namespace velquin::test {

class SigningKeys {
 public:
  // When sodium_init fails, the constructor returns early and both keys stay empty.
  SigningKeys() {
    if (sodium_init() < 0) return;
    // Both buffers are sized to libsodium's constants before crypto_sign_keypair writes into them.
    publicKey_.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey_.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey_.data()),
                        reinterpret_cast<unsigned char*>(secretKey_.data()));
  }

  QString publicBase64() const { return QString::fromLatin1(publicKey_.toBase64()); }

  // Returns a detached Ed25519 signature of crypto_sign_BYTES bytes over data. The null length
  // out-parameter is accepted by crypto_sign_detached.
  QByteArray sign(const QByteArray& data) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey_.constData()));
    return signature;
  }

  // One <item> of the feed for `download`, signed.
  QByteArray item(const QString& version, const QString& displayVersion, const QUrl& url,
                  const QByteArray& download) const {
    // The three-argument arg fills %1 to %3, and %2 appears twice: as displayVersion and in the
    // notes link. The next two calls fill %4 with the byte count and %5 with the Base64 signature.
    // Both describe exactly the bytes in download, so a server that sends other bytes lets the
    // feed's length or signature disagree with what arrives.
    return QStringLiteral(R"(<item version="%1" displayVersion="%2" url="%3" length="%4" signature="%5" notes="https://example.org/notes/%2"/>)")
        .arg(version, displayVersion, url.toString())
        .arg(download.size())
        .arg(QString::fromLatin1(sign(download).toBase64()))
        .toUtf8();
  }

 private:
  QByteArray publicKey_;
  QByteArray secretKey_;
};

// The items are wrapped without any check. An empty items gives an updates element with no
// entries.
inline QByteArray feedOf(const QByteArray& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates>" + items + "</updates>\n";
}

}  // namespace velquin::test
