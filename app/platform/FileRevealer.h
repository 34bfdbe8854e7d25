// SPDX-License-Identifier: GPL-3.0-or-later
// Shows files selected in the user's file manager.
//
// reveal(paths) returns at once and never blocks; an empty list does nothing and
// no path is tested for existence. DesktopFileRevealer sends an asynchronous
// org.freedesktop.FileManager1.ShowItems with the paths' fully encoded file URIs
// (fileURL: made from the paths' bytes) on the session bus. When there is no
// session bus, or the bus answers with an error other than NoReply or Timeout (no
// such service, a failed activation, an unknown method or object), it opens each
// distinct parent folder once, in order, with xdg-open instead, with nothing
// selected (given as its path, or as its file URL when the path is not valid
// text). After NoReply or Timeout it does nothing more: a file manager that is
// slow to start may still show the files.
// RecordingFileRevealer keeps every call for tests.
#pragma once

#include <QObject>

#include <filesystem>
#include <vector>

namespace velquin {

class FileRevealer {
 public:
  virtual ~FileRevealer() = default;
  virtual void reveal(const std::vector<std::filesystem::path>& paths) = 0;
};

class DesktopFileRevealer final : public QObject, public FileRevealer {
 public:
  explicit DesktopFileRevealer(QObject* parent = nullptr) : QObject(parent) {}
  void reveal(const std::vector<std::filesystem::path>& paths) override;
};

class RecordingFileRevealer final : public FileRevealer {
 public:
  void reveal(const std::vector<std::filesystem::path>& paths) override { calls_.push_back(paths); }
  const std::vector<std::vector<std::filesystem::path>>& calls() const { return calls_; }

 private:
  std::vector<std::vector<std::filesystem::path>> calls_;
};

}  // namespace velquin
