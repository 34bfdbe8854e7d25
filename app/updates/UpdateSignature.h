// SPDX-License-Identifier: GPL-3.0-or-later
// Ed25519 detached signatures over update bytes (libsodium).
//
// verifyFileSignature maps the file read-only instead of reading it, so the heap
// stays flat for downloads of any size. Both answer false for a key that is not
// 32 bytes, a signature that is not 64, or a file that cannot be mapped.
#pragma once

#include <QByteArray>
#include <QString>

namespace velquin {

bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

}  // namespace velquin
