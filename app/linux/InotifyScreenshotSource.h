// SPDX-License-Identifier: GPL-3.0-or-later
// New screenshot files, noticed with inotify in the folders ScreenshotFolders names.
//
// A folder that does not exist at start() is picked up when it appears: its
// nearest existing ancestor is watched for the next folder on the way down, so a
// Screenshots folder is found even when Pictures comes back with it. A watched
// folder that is deleted or moved away drops its watch and is waited for in the
// same way; when it (or another folder under its name) appears, it is watched
// again and the files already in it are looked at once. Every watch is kept
// with the folder's identity (device and inode): after any folder event, a watch
// whose path no longer names the folder it follows (a parent was moved) is
// dropped and set up again at the path. A png, jpg or
// jpeg file is a candidate when it is created, moved in, written or closed after
// writing, its name matches the screenshot rules or it lies in a "Screenshots"
// folder. It is reported once, when complete: its size unchanged for 200 ms and
// the file whole (isCompleteScreenshot: a JPEG up to its end marker, a PNG up to
// its IEND chunk, either decoding in full); and only when it was created
// at or after `since` (its birth time, else its modification time; file times
// may lag the clock by 50 ms). Screenshot
// tools may keep a file open long after writing it, so a missing close is never
// waited for. A candidate that stays incomplete for 10 s is dropped until its next
// change. Files are looked at by their paths' bytes, so a name that is not valid
// UTF-8 is reported like any other.
//
// The completeness check reads and decodes the whole image, seconds for a very
// large one: it runs on a worker thread of the source's own, one file at a time
// (so at most one image is held decoded), and the GUI thread only hears its
// answer. A file whose size changed while it was checked is checked again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "app/core/ScreenshotFileSource.h"
#include "app/core/Task.h"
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
    Task verification;  // the completeness check while it runs
  };

  struct Watch {
    std::filesystem::path folder;
    dev_t device = 0;
    ino_t inode = 0;
  };

  void watchFolders();
  void dropStaleWatches();
  void readEvents();
  void scanFolder(const ScreenshotFolder& folder);
  void consider(const std::filesystem::path& file, bool inScreenshotsFolder);
  void checkCandidate(const std::filesystem::path& file);
  static Task verify(QPointer<InotifyScreenshotSource> self, QThreadPool& pool,
                     std::filesystem::path file, std::uintmax_t size);
  void verified(const std::filesystem::path& file, std::uintmax_t checkedSize, bool complete);
  void scheduleCheck(const std::filesystem::path& file, Candidate& candidate);

  Scheduler& scheduler_;
  QThreadPool checks_;
  ScreenshotFolders folders_;
  Date since_{};
  AddedPaths added_;
  bool started_ = false;  // folders watched later are looked through once
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, Watch> watches_;  // by watch descriptor
  std::map<std::filesystem::path, Candidate> candidates_;
  std::set<std::filesystem::path> reported_;
};

}  // namespace velquin
