// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/AppImageInstaller.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/FileDescriptor.h"

namespace velquin {
namespace {

// Turns an errno value into the std::runtime_error that callers see, with the system's text for
// that error as the message.
[[noreturn]] void fail(int error) { throw std::runtime_error(std::strerror(error)); }

// Copies until read reports end of file. A read or write interrupted by a signal (EINTR) is
// retried, and any other failure throws. The inner loop handles short writes: one 64 KiB read may
// go out in several write calls, and `written` counts how much of it is already out.
void copyAll(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t read = ::read(from, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) fail(errno);
    if (read == 0) return;
    for (ssize_t written = 0; written < read;) {
      const ssize_t n = ::write(to, buffer + written, size_t(read - written));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno);
      written += n;
    }
  }
}

}  // namespace

std::optional<QString> appImageInstallTarget(const QString& appImage) {
  // A relative path gives nothing. The write test is on the folder, not on the file, because the
  // staged copy must be created in that folder and renamed there.
  if (!appImage.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QByteArray folder = QFile::encodeName(QFileInfo(appImage).absolutePath());
  if (::access(folder.constData(), W_OK) != 0) return std::nullopt;
  return appImage;
}

void installAppImage(const QString& update, const QString& target) {
  const QByteArray source = QFile::encodeName(update);
  const QByteArray destination = QFile::encodeName(target);
  // For example, target "/opt/Velquin.AppImage" stages to "/opt/.Velquin.AppImage.update". Staging
  // in the same folder keeps the later rename on one filesystem.
  const QByteArray staged = QFile::encodeName(QFileInfo(target).absolutePath()) + "/." +
                            QFile::encodeName(QFileInfo(target).fileName()) + ".update";
  FileDescriptor in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(errno);
  // O_EXCL makes an existing staged file fail with EEXIST instead of being overwritten. The mode
  // stays 0700 until the fchmod below.
  FileDescriptor out(::open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (out.get() < 0) fail(errno);
  try {
    copyAll(in.get(), out.get());
    // fsync runs before the rename, so the new name never points at content that is not yet on
    // disk.
    if (::fsync(out.get()) != 0 || ::fchmod(out.get(), 0755) != 0) fail(errno);
    // release() takes the descriptor from its owner, so the result of close can be checked here
    // and the descriptor is not closed a second time.
    if (::close(out.release()) != 0) fail(errno);
    if (::rename(staged.constData(), destination.constData()) != 0) fail(errno);
  } catch (...) {
    ::unlink(staged.constData());
    // Any failure, including a failed rename, reaches this point after the staged file is
    // unlinked, so the target keeps the old program.
    throw;
  }
  // The folder is synced so the rename itself is durable. Failing to open the folder is ignored
  // because the new program is already in place.
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
  FileDescriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace velquin
