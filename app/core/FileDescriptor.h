// SPDX-License-Identifier: GPL-3.0-or-later
// FileDescriptor owns one POSIX file descriptor: it closes it when destroyed unless
// release() handed it back first (so a caller can close it and see the error).
// A negative descriptor (a failed open) is held and never closed.
#pragma once

#include <unistd.h>

#include <utility>

namespace velquin {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace velquin
