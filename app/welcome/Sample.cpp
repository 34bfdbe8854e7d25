// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/Sample.h"


#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/FileDescriptor.h"
#include "library/tray/AppFolderCleanup.h"

#ifndef VELQUIN_DATA_DIR
// The fallback when the build defines no data folder; bundledSamplePath looks here when no copy
// sits beside the executable.
#define VELQUIN_DATA_DIR "/usr/local/share/velquin"
#endif

namespace velquin {

namespace {

// The bundled image is a few hundred kilobytes; anything far larger is not ours.
constexpr off_t maximumResourceBytes = 64 * 1024 * 1024;

std::vector<char> readResource(const std::filesystem::path& resource) {
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  FileDescriptor file(::open(resource.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw SampleError(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw SampleError(errno);
  // Directories fail with EISDIR, and other non-regular files such as devices or pipes with
  // EINVAL, before any read.
  if (S_ISDIR(info.st_mode)) throw SampleError(EISDIR);
  if (!S_ISREG(info.st_mode)) throw SampleError(EINVAL);
  // A file larger than 64 MiB fails with EFBIG before any buffer is allocated.
  if (info.st_size > maximumResourceBytes) throw SampleError(EFBIG);
  std::vector<char> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    // An interrupted read is retried; a zero read means the file ended early, and the resize below
    // trims the buffer to what was actually read.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw SampleError(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void writeAll(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted writes are retried; a short write continues from `done` until every byte is out.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) throw SampleError(errno);
    done += static_cast<std::size_t>(wrote);
  }
}

// Writes `bytes` to `target` through a temporary file in the same folder, renamed
// over the target, so a reader never sees a half-written sample.
void replaceFile(const std::filesystem::path& target, const std::vector<char>& bytes) {
  // mkostemp replaces the six X characters in this buffer in place, so `temporary` then holds the
  // real name used by rename and unlink; the leading dot hides it.
  std::string temporary = (target.parent_path() / ".Velquin sample.XXXXXX").string();
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) throw SampleError(errno);
  try {
    // mkostemp creates the file readable only by its owner; 0644 gives the finished sample
    // ordinary permissions.
    if (::fchmod(file.get(), 0644) != 0) throw SampleError(errno);
    writeAll(file.get(), bytes);
    // The descriptor is released from FileDescriptor so the result of close can be checked here,
    // before the rename makes the copy visible.
    if (::close(file.release()) != 0) throw SampleError(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw SampleError(errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    // Any failure removes the temporary file and rethrows the same exception, leaving the old
    // target as it was.
    throw;
  }
}

bool keepsUserFiles(const std::filesystem::path& folder,
                    const std::optional<std::filesystem::path>& outputFolder) {
  if (!outputFolder) return false;
  // A child name is appended so that an output folder equal to the sample folder also counts: with
  // both at /h/Sample the probe is /h/Sample/x, which lies inside /h/Sample. With no output
  // folder, nothing is kept.
  const std::filesystem::path probe = *outputFolder / "x";
  return AppFolderCleanup::isInside(probe, folder);
}

}  // namespace

SampleError::SampleError(int code)
    : std::runtime_error(std::generic_category().message(code)), code_(code) {}

std::filesystem::path bundledSamplePath() {
  const std::filesystem::path beside =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / sampleFileName;
  std::error_code error;
  // The error_code overload keeps exists from throwing; an error while checking is treated as
  // absent and falls back to the data folder.
  if (std::filesystem::exists(beside, error)) return beside;
  return std::filesystem::path(VELQUIN_DATA_DIR) / sampleFileName;
}

void prepareSample(const std::filesystem::path& resource,
                   const std::optional<std::filesystem::path>& outputFolder,
                   FileRevealer& revealer) {
  // The resource is read before anything on disk is touched, so a missing or unreadable image
  // throws with the folder unchanged.
  const std::vector<char> bytes = readResource(resource);
  const std::filesystem::path folder = sampleFolder();
  // A relative path is refused with EINVAL before remove_all, so the recursive removal only runs
  // on an absolute path.
  if (!folder.is_absolute()) throw SampleError(EINVAL);
  if (!keepsUserFiles(folder, outputFolder)) {
    std::error_code ignored;
    // Removal errors are ignored; a folder that could not be removed is still reused by
    // create_directories below.
    std::filesystem::remove_all(folder, ignored);
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw SampleError(error.value());
  const std::filesystem::path copy = folder / sampleFileName;
  replaceFile(copy, bytes);
  revealer.reveal({copy});
}

}  // namespace velquin
