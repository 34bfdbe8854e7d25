// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/QtFileName.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace velquin {

bool QtFileName::isExactAsText(const std::filesystem::path& path) {
  // On POSIX, c_str() gives the path's raw bytes.
  const QByteArray bytes(path.c_str());
  // A byte that is not valid UTF-8 decodes to a replacement character, which encodes back to
  // different bytes, so the comparison fails.
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QtFileName::QtFileName(const std::filesystem::path& path) : text_(QFile::decodeName(path.c_str())) {
  if (isExactAsText(path)) return;
  // O_PATH needs no read permission. O_CLOEXEC keeps the descriptor out of child processes.
  descriptor_ = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  // If the open fails, text_ keeps the decoded name set above.
  if (descriptor_ >= 0) text_ = QStringLiteral("/proc/self/fd/") + QString::number(descriptor_);
}

QtFileName::~QtFileName() {
  // Only a descriptor this object opened is closed.
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace velquin
