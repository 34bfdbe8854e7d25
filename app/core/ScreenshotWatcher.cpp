// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/ScreenshotWatcher.h"

#include <algorithm>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "library/documents/ClipboardImage.h"
#include "library/redaction/OutputNaming.h"

namespace velquin {
namespace {

// Not owned: setShared only stores the pointer, and shared() returns whatever was stored last.
ScreenshotWatcher* sharedWatcher = nullptr;

}  // namespace

ScreenshotWatcher::ScreenshotWatcher(Scheduler& scheduler, ClipboardPort& clipboard,
                                     ScreenshotFileSource& files, QThreadPool& pool,
                                     QObject* parent)
    : QObject(parent), scheduler_(scheduler), clipboard_(clipboard), files_(files), pool_(pool) {}

ScreenshotWatcher::~ScreenshotWatcher() {
  // Cancelling the poll and every held timer keeps any pending callback from reaching a destroyed
  // watcher. The file source is stopped only when running, as stop() does.
  if (isRunning_) files_.stop();
  clipboardPoll_.cancel();
  for (Scheduler::Handle& held : heldFiles_) held.cancel();
}

ScreenshotWatcher* ScreenshotWatcher::shared() { return sharedWatcher; }

void ScreenshotWatcher::setShared(ScreenshotWatcher* watcher) { sharedWatcher = watcher; }

void ScreenshotWatcher::start() {
  if (isRunning_) return;
  isRunning_ = true;
  // The file callback and the poll hold a QPointer, so a callback arriving after destruction does
  // nothing.
  QPointer<ScreenshotWatcher> self(this);
  files_.start(scheduler_.wallNow(), [self](const std::vector<std::filesystem::path>& paths) {
    if (self) self->handleAddedItems(paths);
  });
  // The baseline is taken before the poll starts, so the first check compares against the
  // clipboard as it stood at start.
  lastChangeCount_ = clipboard_.changeCount();
  clipboardPoll_.cancel();
  clipboardPoll_ = pollClipboard(self, scheduler_, clipboard_, pool_);
  Logger(lcScreenshots()).log("Watching for new screenshots");
}

void ScreenshotWatcher::stop() {
  if (!isRunning_) return;
  isRunning_ = false;
  files_.stop();
  clipboardPoll_.cancel();
  clipboardPoll_ = Task();
  for (Scheduler::Handle& held : heldFiles_) held.cancel();
  // The handles are cancelled before the vector is cleared, so no held file is offered after stop.
  heldFiles_.clear();
  Logger(lcScreenshots()).log("Stopped watching for screenshots");
}

// The coroutine is static and reaches the watcher only through `self`, which it re-checks after
// every suspension.
Task ScreenshotWatcher::pollClipboard(QPointer<ScreenshotWatcher> self, Scheduler& scheduler,
                                      ClipboardPort& clipboard, QThreadPool& pool) {
  if (isCancelled()) co_return;
  for (;;) {
    // The sleep starts only after the previous check has finished, so checks never overlap.
    co_await sleepFor(scheduler, kPollInterval);
    if (!self) co_return;
    const std::int64_t count = clipboard.changeCount();
    if (count != self->lastChangeCount_) {
      // The count is recorded before the worker read, so each change is examined once, even when
      // it turns out not to be an image.
      self->lastChangeCount_ = count;
      // The program's own write is skipped without reading the clipboard at all.
      if (ClipboardScreenshot::lastWrittenChangeCount() != count) {
        const std::optional<ClipboardScreenshot::WrittenImage> own =
            ClipboardScreenshot::lastWrittenImage();
        // Awaiters are named: GCC 12 destroys a temporary awaiter's members twice.
        auto reading = onWorker(pool, [&clipboard, own] {
          return ClipboardImage::isPlainImage(clipboard.formats()) &&
                 !(own && ClipboardScreenshot::holdsImage(clipboard, *own));
        });
        const bool screenshot = co_await reading;
        // The watcher may have been destroyed while the worker ran.
        if (!self) co_return;
        if (screenshot) self->clipboardImageSeen(count);
      }
    }
    // Cancellation is checked only after a whole cycle, never between the wait and the check.
    if (isCancelled()) co_return;
  }
}

void ScreenshotWatcher::clipboardImageSeen(std::int64_t changeCount) {
  Logger(lcScreenshots()).log("A screenshot was copied");
  // This time is compared against file arrival times in clipboardOfferedSince.
  lastClipboardOffer_ = scheduler_.now();
  if (onScreenshot) onScreenshot(ScreenshotOffer::clipboard(changeCount));
}

bool ScreenshotWatcher::clipboardOfferedSince(double moment) const {
  // With no clipboard offer yet, this is false. With an offer at 10.0, moment 9.5 gives true and
  // 10.5 gives false.
  return lastClipboardOffer_ && *lastClipboardOffer_ >= moment;
}

void ScreenshotWatcher::rememberWrittenCopy(const std::filesystem::path& copy) {
  writtenCopies_.insert(copy);
  // A file that cannot be identified, such as one already gone, is remembered by path alone.
  if (const std::optional<FileIdentity> identity = FileIdentity::of(copy)) {
    writtenIdentities_.insert(*identity);
  }
}

bool ScreenshotWatcher::isWrittenCopy(const std::filesystem::path& file) const {
  // The name and path tests come first; the file's identity is read only when both fail.
  if (OutputNaming::isCopyName(file.filename().string()) || writtenCopies_.contains(file)) {
    return true;
  }
  const std::optional<FileIdentity> identity = FileIdentity::of(file);
  return identity && writtenIdentities_.contains(*identity);
}

bool ScreenshotWatcher::isNewCapture(const std::filesystem::path& file) {
  const std::optional<FileIdentity> identity = FileIdentity::of(file);
  // A file without an identity always counts as new. Otherwise insert reports whether the identity
  // was unseen and records it either way.
  return !identity || offeredIdentities_.insert(*identity).second;
}

void ScreenshotWatcher::handleAddedItems(const std::vector<std::filesystem::path>& paths) {
  // Fired or cancelled handles are pruned here, so the vector does not grow over a long run.
  std::erase_if(heldFiles_, [](const Scheduler::Handle& held) { return !held.isActive(); });
  for (const std::filesystem::path& path : paths) {
    // The path is recorded before any other test, so a dropped path is never reconsidered.
    // isNewCapture runs only for unseen paths.
    if (!offeredFiles_.insert(path).second || !isNewCapture(path)) continue;
    const double arrival = scheduler_.now();
    // Take a clipboard offer at 10.0. A file arriving at 11.5 checks from 9.5, finds the offer and
    // is dropped. A file at 12.5 checks from 10.5 and goes on to wait.
    if (isWrittenCopy(path) || clipboardOfferedSince(arrival - kClipboardPrecedence)) continue;
    // The handle is kept so that stop() and the destructor can cancel the wait.
    heldFiles_.push_back(scheduler_.after(kFileHold, this, [this, path, arrival] {
      // Checking from `arrival` catches offers made during the wait. A file at 12.5 with a
      // clipboard offer at 13.0 is dropped when the hold ends at 13.5.
      if (clipboardOfferedSince(arrival) || isWrittenCopy(path)) return;
      Logger(lcScreenshots()).log("A screenshot was saved");
      if (onScreenshot) onScreenshot(ScreenshotOffer::file(path));
    }));
  }
}

}  // namespace velquin
