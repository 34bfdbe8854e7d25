// SPDX-License-Identifier: GPL-3.0-or-later
// New screenshot files, noticed with inotify in the folders ScreenshotFolders names.
//
// A folder that does not exist at start() is picked up when it appears (its parent
// is watched), and the files already in it then are looked at once. A png, jpg or
// jpeg file is a candidate when it is created, moved in, written or closed after
// writing, its name matches the screenshot rules or it lies in a "Screenshots"
// folder. It is reported once, when complete: its size unchanged for 200 ms and
// the file whole (isCompleteScreenshot: a JPEG up to its end marker, a PNG up to
// its IEND chunk, either decoding in full); and only when it was created
// at or after `since` (its birth time, else its modification time; file times
// may lag the clock by 50 ms). Screenshot
// tools may keep a file open long after writing it, so a missing close is never
// waited for. A candidate that stays incomplete for 10 s is dropped until its next
// change.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "app/core/ScreenshotFileSource.h"
#include "app/scheduling/Scheduler.h"
#include "app/linux/ScreenshotFolders.h"

namespace velquin {

class InotifyScreenshotSource final : public QObject, public ScreenshotFileSource {
 public:
  explicit InotifyScreenshotSource(Scheduler& scheduler, QObject* parent = nullptr);
  ~InotifyScreenshotSource() override;

  void start(Date since, AddedPaths added) override;
  void stop() override;

 private:
  struct Candidate {
    std::uintmax_t size = 0;
    double stableSince = 0;
    double firstSeen = 0;
    Scheduler::Handle check;
  };

  void watchFolders();
  void readEvents();
  void scanFolder(const ScreenshotFolder& folder);
  void consider(const std::filesystem::path& file, bool inScreenshotsFolder);
  void checkCandidate(const std::filesystem::path& file);

  Scheduler& scheduler_;
  ScreenshotFolders folders_;
  Date since_{};
  AddedPaths added_;
  bool started_ = false;  // folders watched later are looked through once
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, std::filesystem::path> watches_;  // watch descriptor -> folder
  std::map<std::filesystem::path, Candidate> candidates_;
  std::set<std::filesystem::path> reported_;
};

}  // namespace velquin
