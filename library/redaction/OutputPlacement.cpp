// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputPlacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "library/redaction/OutputLocation.h"
#include "library/redaction/OutputNaming.h"

namespace velquin::OutputPlacement {
namespace {

// One mebibyte per read when copying across file systems.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

bool occupied(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

// Owns one descriptor and closes it on destruction; copying is deleted so that no descriptor is
// closed twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes now; the errno of a failed close, else 0.
  int close() {
    const int result = ::close(fd_);
    // Set to -1 so that the destructor does not close the descriptor again.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Copies `source` into the already opened, empty `target`; 0 or the errno of the
// first failure.
int copyContents(int source, int target) {
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    // A read interrupted by a signal is retried; a read of 0 bytes is the end of the source.
    const ssize_t count = ::read(source, buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (count == 0) {
      return 0;
    }
    std::size_t written = 0;
    // write may take only part of the buffer, so the remainder is written until the whole read
    // count is out.
    while (written < static_cast<std::size_t>(count)) {
      const ssize_t step = ::write(target, buffer.data() + written,
                                   static_cast<std::size_t>(count) - written);
      if (step < 0) {
        if (errno == EINTR) {
          continue;
        }
        return errno;
      }
      written += static_cast<std::size_t>(step);
    }
  }
}

enum class CopyOutcome { copied, targetExists };

// Copies `file` to the new file `target` (never replacing anything), then unlinks
// `file`. On failure only `target`, which this call created, is removed.
CopyOutcome copyAcross(const std::filesystem::path& file, const std::filesystem::path& target) {
  FileDescriptor source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) {
    throw FileError::writeFailure(errno, file, "Couldn't read the copy at");
  }
  struct stat info {};
  // The source's permission bits are read so that the target is created with the same ones,
  // narrowed by the process umask.
  if (::fstat(source.get(), &info) != 0) {
    throw FileError::writeFailure(errno, file, "Couldn't read the copy at");
  }
  // O_EXCL fails when anything exists at the target, dangling links included, so nothing is
  // replaced.
  FileDescriptor created(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                info.st_mode & 0777));
  if (created.get() < 0) {
    // The name was taken meanwhile; moveNumbered tries the next number.
    if (errno == EEXIST) {
      return CopyOutcome::targetExists;
    }
    throw FileError::writeFailure(errno, target, "Couldn't create the copy at");
  }
  int failure = copyContents(source.get(), created.get());
  // The data is synced before the source is unlinked, so the copy's bytes reach the disk before
  // the source is removed.
  if (failure == 0 && ::fsync(created.get()) != 0) {
    failure = errno;
  }
  // A failed close can report a write error, so it counts unless an earlier failure is already
  // kept.
  const int closeFailure = created.close();
  if (failure == 0) {
    failure = closeFailure;
  }
  if (failure != 0) {
    ::unlink(target.c_str());
    throw FileError::writeFailure(failure, target, "Couldn't write the copy to");
  }
  // The copy is complete at its target. A source left behind lies in the work
  // folder, which is removed with it.
  ::unlink(file.c_str());
  return CopyOutcome::copied;
}

std::filesystem::path numberedTarget(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& stem, const std::string& dotted, int n) {
  // n 1 keeps the file's own name; "Invoice_r.pdf" with n 3 becomes "Invoice_r 3.pdf".
  return folder / (n == 1 ? name : stem + " " + std::to_string(n) + dotted);
}

// The first of `folder`'s parent and `folder` itself that is a symbolic link.
std::optional<std::filesystem::path> linkedPart(const std::filesystem::path& folder) {
  std::error_code error;
  // The parent is checked first; an error leaves a part counted as no link.
  for (const std::filesystem::path& part : {folder.parent_path(), folder}) {
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(part, error))) return part;
  }
  return std::nullopt;
}

void refuseLinkedFolder(const std::filesystem::path& folder) {
  if (const std::optional<std::filesystem::path> link = linkedPart(folder)) {
    // Error number 0, since this refusal has no system error behind it.
    throw FileError::otherFailure(0, *link, "Copies are not kept in the linked folder");
  }
}

void createRealFolder(const std::filesystem::path& folder) {
  // Checked before creation so that no folder is made through a link, and again afterwards, so
  // that a link that appears at either place while the folders are being created is refused too.
  refuseLinkedFolder(folder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The path must end up as a directory; when is_directory itself fails, its error is the one
  // reported.
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    throw FileError::otherFailure(error.value(), folder, "Couldn't create the folder");
  }
  refuseLinkedFolder(folder);
}

}  // namespace

std::filesystem::path moveNumbered(const std::filesystem::path& file,
                                   const std::filesystem::path& folder) {
  const std::string name = file.filename().string();
  const std::string stem = OutputNaming::withoutExtension(name);
  const std::string extension = OutputNaming::pathExtension(name);
  const std::string dotted = extension.empty() ? std::string() : "." + extension;
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::filesystem::path target = numberedTarget(folder, name, stem, dotted, n);
    // A taken name is skipped before the rename is tried.
    if (occupied(target)) {
      continue;
    }
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing a file that appeared
    // after the check.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return target;
    }
    const int error = errno;
    if (error == EEXIST) {
      continue;
    }
    // EXDEV means the folder is on another file system; EINVAL means the file system does not
    // support RENAME_NOREPLACE. Both fall back to copying, and any other error ends the move.
    if (error != EXDEV && error != EINVAL) {
      throw FileError::writeFailure(error, target, "Couldn't move the copy to");
    }
    // targetExists goes on with the next number.
    if (copyAcross(file, target) == CopyOutcome::copied) {
      return target;
    }
  }
  // Reached only after all 9,999 names were taken or lost to a race.
  throw FileError(FileError::Case::fileWriteFileExists, EEXIST, folder / name,
                  "Every numbered name is taken for");
}

PlacedCopy placeCopy(const std::filesystem::path& copy, const OutputDestination& destination,
                     const std::filesystem::path& original,
                     const std::filesystem::path& fallbackFolder) {
  std::optional<FileError> chosenFailure;
  if (const std::optional<std::filesystem::path> folder =
          OutputLocation::directory(destination, original)) {
    try {
      return {moveNumbered(copy, *folder), false, {}};
    } catch (const FileError& failure) {
      // Kept, not thrown: the fallback is tried next, and this error's description becomes its
      // reason.
      chosenFailure = failure;
    }
  }
  try {
    createRealFolder(fallbackFolder);
    return {moveNumbered(copy, fallbackFolder), true,
            chosenFailure ? chosenFailure->description() : std::string()};
  } catch (const FileError&) {
    // The chosen folder's error is thrown in place of the fallback's own.
    if (chosenFailure) throw *chosenFailure;
    throw;
  }
}

}  // namespace velquin::OutputPlacement
