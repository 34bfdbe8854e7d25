// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a temporary folder for the work folders redactions make in it, and each
// work folder for anything made inside it, from the moment it appears (inotify),
// so a test can stop redactions as soon as they have begun and see whether any of
// them had begun its copy.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace velquin::testing {

class WorkFolderWatch {
 public:
  explicit WorkFolderWatch(const QString& tmp)
      : fd_(inotify_init1(IN_CLOEXEC)), tmp_(inotify_add_watch(fd_, tmp.toLocal8Bit().constData(), IN_CREATE)) {}
  ~WorkFolderWatch() { close(fd_); }
  WorkFolderWatch(const WorkFolderWatch&) = delete;
  WorkFolderWatch& operator=(const WorkFolderWatch&) = delete;

  bool ready() const { return fd_ >= 0 && tmp_ >= 0; }

  // Waits until `count` work folders are watched (at most a minute).
  void awaitWorkFolders(std::size_t count, const QString& tmp) {
    pollfd ready{fd_, POLLIN, 0};
    while (folders_.size() < count && poll(&ready, 1, 60000) == 1 && readEvents(tmp)) {
    }
  }

  std::size_t workFolders() const { return folders_.size(); }

  // The names made inside the work folders so far.
  std::vector<std::string> madeInside(const QString& tmp) {
    int pending = 0;
    while (ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0 && readEvents(tmp)) {
    }
    return made_;
  }

 private:
  bool readEvents(const QString& tmp) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const ssize_t length = read(fd_, buffer.data(), buffer.size());
    if (length <= 0) return false;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      const std::string name = event->len > 0 ? event->name : "";
      if (event->wd == tmp_ && (event->mask & IN_ISDIR) != 0) {
        const QString folder = tmp + "/" + QString::fromStdString(name);
        folders_[inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO)] = name;
      } else if (event->wd != tmp_ && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        made_.push_back(folders_[event->wd] + "/" + name);
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return true;
  }

  int fd_;
  int tmp_;
  std::map<int, std::string> folders_;
  std::vector<std::string> made_;
};

}  // namespace velquin::testing
