// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

namespace velquin {
namespace {

bool verifyBytes(const unsigned char* data, qint64 size, const QByteArray& signature,
                 const QByteArray& publicKey) {
  // sodium_init may be called repeatedly; a negative result means libsodium could not start, and
  // the answer is then false.
  if (sodium_init() < 0) return false;
  // Sizes must be exactly 64 for the signature and 32 for the key before libsodium is called.
  if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
    return false;
  }
  // crypto_sign_verify_detached returns 0 only when the signature matches these bytes under this
  // key.
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     data, static_cast<unsigned long long>(size),
                                     reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

}  // namespace

bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
  return verifyBytes(reinterpret_cast<const unsigned char*>(data.constData()), data.size(), signature,
                     publicKey);
}

bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  // An empty file is verified as an empty message without mapping anything.
  if (size == 0) return verifyBytes(nullptr, 0, signature, publicKey);
  const uchar* mapped = file.map(0, size);
  if (!mapped) return false;
  const bool valid = verifyBytes(mapped, size, signature, publicKey);
  // QFile::unmap takes a non-const pointer, hence the cast; the mapping was only read.
  file.unmap(const_cast<uchar*>(mapped));
  return valid;
}

}  // namespace velquin
