// SPDX-License-Identifier: GPL-3.0-or-later
// Notices new screenshots, saved as files or copied to the clipboard, and hands
// each one on as a ScreenshotOffer.
//
// GUI thread only. start() (a no-op while running) starts the file source from
// now, takes the clipboard's change count as the baseline, so whatever is on the
// clipboard then is never offered, starts the clipboard poll and logs "Watching
// for new screenshots"; stop() (a no-op while stopped) stops both and logs
// "Stopped watching for screenshots".
//
// The poll waits 0.5 s from the end of each check. A check looks at the change
// count: a new count other than the program's own last write
// (ClipboardScreenshot::lastWrittenChangeCount) whose formats, read on a worker
// thread, are a plain image (ClipboardImage::isPlainImage) is logged "A
// screenshot was copied" and handed on at once, unless it is the image the
// program wrote last, byte for byte (ClipboardScreenshot::holdsImage, also read
// on the worker): a clipboard manager that takes the clipboard over with that
// image alone hands back the program's own copy, not a new screenshot. A stop
// that interrupts the wait still runs that cycle's check, which may offer once.
//
// A screenshot is handed on at most once per run of the program, across stop and
// start, whatever its path: a path seen before is dropped, and so is a file seen
// before under another path (a rename, or a move within or between the watched
// folders of one file system, keeps its device, inode and birth time: its
// FileIdentity). Because a desktop may put one capture on the clipboard and into
// a file at the same moment, the clipboard wins: a new file waits 1 s and is dropped
// when a clipboard offer was handed on within 2 s before the file arrived or
// during that wait; otherwise it is logged "A screenshot was saved" and handed on.
// Files never drop each other. stop() drops files still waiting.
//
// A file the program wrote itself is never handed on: a name of the form the
// program gives its copies (OutputNaming::isCopyName), a path passed to
// rememberWrittenCopy(), or the same file under another name (its device, inode
// and birth time, else modification time, all kept by a rename) is dropped, both
// when it arrives and again when its wait ends, so a copy remembered during the
// wait is dropped too.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/ClipboardPort.h"
#include "app/core/FileIdentity.h"
#include "app/core/ScreenshotFileSource.h"
#include "app/core/ScreenshotOffer.h"
#include "app/core/SettingsEffects.h"
#include "app/core/Task.h"
#include "app/scheduling/Scheduler.h"

namespace velquin {

class ScreenshotWatcher : public QObject, public ScreenshotWatching {
  Q_OBJECT

 public:
  static constexpr double kPollInterval = 0.5;
  static constexpr double kFileHold = 1.0;
  static constexpr double kClipboardPrecedence = 2.0;

  ScreenshotWatcher(Scheduler& scheduler, ClipboardPort& clipboard, ScreenshotFileSource& files,
                    QThreadPool& pool, QObject* parent = nullptr);
  ~ScreenshotWatcher() override;

  // The program's watcher, handed over once at launch; nullptr before that.
  static ScreenshotWatcher* shared();
  static void setShared(ScreenshotWatcher* watcher);

  void start() override;
  void stop() override;
  bool isRunning() const { return isRunning_; }

  // Paths of every file already handed on or dropped in favour of the clipboard
  // or as one seen before.
  const std::set<std::filesystem::path>& offeredFiles() const { return offeredFiles_; }

  // Marks `copy`, just written by the program, as never to be offered, also after
  // a rename. A path that does not exist is remembered by its path alone.
  void rememberWrittenCopy(const std::filesystem::path& copy);

  std::function<void(const ScreenshotOffer&)> onScreenshot;

 private:
  static Task pollClipboard(QPointer<ScreenshotWatcher> self, Scheduler& scheduler,
                            ClipboardPort& clipboard, QThreadPool& pool);
  void handleAddedItems(const std::vector<std::filesystem::path>& paths);
  void clipboardImageSeen(std::int64_t changeCount);
  bool clipboardOfferedSince(double moment) const;
  bool isWrittenCopy(const std::filesystem::path& file) const;
  // Whether `file` is no file seen before under any path; remembers it.
  bool isNewCapture(const std::filesystem::path& file);

  Scheduler& scheduler_;
  ClipboardPort& clipboard_;
  ScreenshotFileSource& files_;
  QThreadPool& pool_;

  bool isRunning_ = false;
  Task clipboardPoll_;
  std::int64_t lastChangeCount_ = 0;
  std::set<std::filesystem::path> offeredFiles_;
  std::set<FileIdentity> offeredIdentities_;
  std::optional<double> lastClipboardOffer_;
  std::vector<Scheduler::Handle> heldFiles_;
  std::set<std::filesystem::path> writtenCopies_;
  std::set<FileIdentity> writtenIdentities_;
};

}  // namespace velquin
