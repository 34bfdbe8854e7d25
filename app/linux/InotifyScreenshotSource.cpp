// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/InotifyScreenshotSource.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>

#include "app/linux/ScreenshotCompleteness.h"
#include "app/core/PathText.h"

namespace velquin {
namespace {

// Used both as the interval between checkCandidate polls and as how long the size must stay
// unchanged before the completeness check starts. For example, a file first seen at t=0 whose size
// has not moved is verified at the first poll, at t=0.2.
constexpr double stableSeconds = 0.2;
// How long verified() keeps rescheduling a file of unchanged size that fails the completeness
// check, counted from stableSince.
constexpr double giveUpSeconds = 10.0;
// File times come from the kernel's coarse clock, which lags the precise clock
// that `since` is read from by up to a few timer ticks.
constexpr Seconds fileClockLag{0.05};
// Both IN_MODIFY and IN_CLOSE_WRITE reach consider() for every write. The try_emplace there makes
// repeat events for a file that is already pending do nothing.
constexpr std::uint32_t fileEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY;
// A watched folder deleted or moved away from its path.
constexpr std::uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

bool hasImageExtension(const std::filesystem::path& file) {
  // Lower-cased, so "Shot.PNG" passes; a name with no extension gives an empty string and fails.
  const QString extension = pathText(file.extension()).toLower();
  return extension == QLatin1String(".png") || extension == QLatin1String(".jpg") ||
         extension == QLatin1String(".jpeg");
}

// Birth time where the file system keeps one, else the modification time.
std::optional<Date> creationDate(const std::filesystem::path& file) {
  struct statx info {};
  // Flags 0 follow symlinks. A failing call, such as for a file removed meanwhile, gives nullopt,
  // which verified() treats as not reportable.
  if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return std::nullopt;
  // stx_mask tells which requested fields the file system actually filled; a birth time may be
  // missing even though it was asked for.
  const statx_timestamp stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  // Example: tv_sec 100 and tv_nsec 500000000 give 100.5 seconds.
  return Date(Seconds(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec / 1e9));
}

}  // namespace

InotifyScreenshotSource::InotifyScreenshotSource(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
  // verify() queues every decode on this pool, so with one thread a second candidate's check waits
  // until the first has finished.
  checks_.setMaxThreadCount(1);
}

// stop() closes the descriptor and cancels timers and running checks, so no callback reaches the
// destroyed object.
InotifyScreenshotSource::~InotifyScreenshotSource() { stop(); }

void InotifyScreenshotSource::start(Date since, AddedPaths added) {
  // Restarting also clears reported_, so a file reported in an earlier run can be reported again.
  stop();
  since_ = since;
  added_ = std::move(added);
  // The folder list and name rules are read once per start; readEvents and consider use this copy.
  folders_ = ScreenshotFolders::current();
  // Non-blocking, so the read loop in readEvents ends once the queue is drained instead of
  // stalling the GUI thread.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Without a descriptor no watch is made and nothing is ever reported; the caller is not told.
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
  watchFolders();
  // Set only after the first watchFolders pass, so folders watched at start are not scanned, and
  // files already in them are never reported. Folders that appear later are scanned once.
  started_ = true;
}

void InotifyScreenshotSource::stop() {
  started_ = false;
  // The notifier goes before the descriptor is closed, so it never watches a closed or reused
  // descriptor.
  notifier_.reset();
  // Closing the inotify descriptor ends all of its watches in the kernel, so watches_ is only
  // cleared here.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  watches_.clear();
  for (auto& [path, candidate] : candidates_) {
    // Cancelling both the pending timer and the running check keeps checkCandidate and verified
    // from running after the maps are emptied.
    candidate.check.cancel();
    candidate.verification.cancel();
  }
  candidates_.clear();
  reported_.clear();
  added_ = nullptr;
}

void InotifyScreenshotSource::watchFolders() {
  // Stale entries go first, so a path that now names another folder is not found in watches_ below
  // and gets a fresh watch.
  dropStaleWatches();
  std::set<std::filesystem::path> wanted;
  // Returns true only when a new kernel watch was added. A folder asked for twice or already
  // watched returns false, which keeps the first loop from rescanning it.
  auto watch = [&](const std::filesystem::path& folder, std::uint32_t events) {
    // wanted also keeps folders that are already watched, so the pruning at the end spares them.
    if (!wanted.insert(folder).second) return false;
    for (const auto& [descriptor, kept] : watches_) {
      if (kept.folder == folder) return false;
    }
    // IN_ONLYDIR makes the call fail if the path has meanwhile become something other than a
    // folder.
    const int descriptor = inotify_add_watch(fd_, folder.c_str(), events | selfEvents | IN_ONLYDIR);
    if (descriptor < 0) return false;
    struct stat info {};
    // If stat fails, the folder vanished just after the watch was added. The watch is removed so
    // the kernel and watches_ agree.
    if (::stat(folder.c_str(), &info) != 0) {
      inotify_rm_watch(fd_, descriptor);
      return false;
    }
    watches_[descriptor] = {folder, info.st_dev, info.st_ino};
    return true;
  };
  // A folder's own watch comes first: a parent that is itself a screenshot folder
  // needs the file events too.
  std::error_code error;
  for (const ScreenshotFolder& folder : folders_.folders) {
    if (!std::filesystem::is_directory(folder.path, error)) continue;
    // On later passes, a screenshot folder that has just appeared is scanned for the files already
    // written into it.
    if (watch(folder.path, fileEvents) && started_) scanFolder(folder);
  }
  // The nearest existing ancestor tells when the next folder down appears.
  for (const ScreenshotFolder& folder : folders_.folders) {
    std::filesystem::path ancestor = folder.path.parent_path();
    // Example: for /home/u/Pictures/Screenshots with Pictures missing, this climbs to /home/u. It
    // stops at "/" at worst, since "/" has no relative path.
    while (ancestor.has_relative_path() && !std::filesystem::is_directory(ancestor, error)) {
      ancestor = ancestor.parent_path();
    }
    // An ancestor that is itself a screenshot folder was already put in wanted by the first loop,
    // so it keeps its file-event mask.
    watch(ancestor, IN_CREATE | IN_MOVED_TO);
  }
  // Removes watches no folder needs any more, such as an ancestor that stopped being the nearest
  // existing one once the next folder down appeared.
  std::erase_if(watches_, [&](const auto& entry) {
    if (wanted.contains(entry.second.folder)) return false;
    inotify_rm_watch(fd_, entry.first);
    return true;
  });
}

void InotifyScreenshotSource::dropStaleWatches() {
  // A watch follows the inode, so after a parent is renamed the path may name another folder or
  // nothing. Comparing device and inode catches both cases.
  std::erase_if(watches_, [&](const auto& entry) {
    const Watch& kept = entry.second;
    struct stat info {};
    if (::stat(kept.folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_dev == kept.device && info.st_ino == kept.inode)
      return false;
    inotify_rm_watch(fd_, entry.first);
    return true;
  });
}

void InotifyScreenshotSource::readEvents() {
  // Aligned so that the casts below yield correctly aligned inotify_event headers.
  alignas(inotify_event) std::array<char, 16384> buffer;
  bool foldersChanged = false;
  while (true) {
    const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
    // Both 0 and -1 end the loop; on this non-blocking descriptor, -1 is what a drained queue
    // gives.
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      // Each record is the header plus len bytes of padded name. Advancing before any continue
      // keeps the walk in step.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto watch = watches_.find(event->wd);
      // Skips events of watches already erased, including the IN_IGNORED the kernel sends after
      // the inotify_rm_watch calls here.
      if (watch == watches_.end()) continue;
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        // The folder is gone from its path: the watch of a moved folder would
        // follow it elsewhere, so it is dropped here.
        if (!(event->mask & IN_IGNORED)) inotify_rm_watch(fd_, event->wd);
        watches_.erase(watch);
        foldersChanged = true;
        continue;
      }
      // Events about the watched folder itself carry no name and are no file.
      if (event->len == 0) continue;
      // A new or moved-in subfolder may be the next folder down toward a screenshot folder, so the
      // watch set is redone.
      if (event->mask & IN_ISDIR) {
        foldersChanged = true;
        continue;
      }
      const std::filesystem::path path = watch->second.folder / event->name;
      // Events from an ancestor-only watch match no target and are dropped here.
      for (const ScreenshotFolder& target : folders_.folders) {
        if (target.path == watch->second.folder) consider(path, target.isScreenshotsFolder);
      }
    }
  }
  // Redone once, after the whole queue is read, rather than once per event.
  if (foldersChanged) watchFolders();
}

void InotifyScreenshotSource::scanFolder(const ScreenshotFolder& folder) {
  std::error_code error;
  // The error_code overloads end the scan quietly on an unreadable folder instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path, error)) {
    if (entry.is_regular_file(error)) consider(entry.path(), folder.isScreenshotsFolder);
  }
}

void InotifyScreenshotSource::consider(const std::filesystem::path& file, bool inScreenshotsFolder) {
  // A reported path is never looked at again in this run, even if it is rewritten.
  if (reported_.contains(file) || !hasImageExtension(file)) return;
  if (!inScreenshotsFolder && !ScreenshotNames::matches(pathText(file.filename()), folders_.rules)) return;
  const auto [found, added] = candidates_.try_emplace(file);
  // A path already pending keeps its timer and stableSince, so new events do not restart its wait.
  if (!added) return;
  found->second.firstSeen = scheduler_.now();
  found->second.stableSince = scheduler_.now();
  std::error_code error;
  // On error this overload returns static_cast<uintmax_t>(-1), and checkCandidate then drops the
  // file when its own size read fails.
  found->second.size = std::filesystem::file_size(file, error);
  scheduleCheck(file, found->second);
}

void InotifyScreenshotSource::scheduleCheck(const std::filesystem::path& file, Candidate& candidate) {
  // Assigning replaces any earlier handle. The path is captured by value because the map entry may
  // be erased before the timer fires.
  candidate.check = scheduler_.after(stableSeconds, this, [this, file] { checkCandidate(file); });
}

void InotifyScreenshotSource::checkCandidate(const std::filesystem::path& file) {
  const auto found = candidates_.find(file);
  // The entry may have been erased by stop() or a failed check since the timer was set.
  if (found == candidates_.end()) return;
  Candidate& candidate = found->second;
  const double now = scheduler_.now();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A vanished or unreadable file is dropped; a later event can add it again.
  if (error) {
    candidates_.erase(found);
    return;
  }
  if (size != candidate.size) {
    candidate.size = size;
    candidate.stableSince = now;
  } else if (now - candidate.stableSince >= stableSeconds - 1e-9) {
    // No poll is scheduled while the check runs; verified() decides what follows. The size is kept
    // to detect growth during the decode.
    candidate.verification = verify(QPointer(this), checks_, file, size);
    return;
  }
  scheduleCheck(file, candidate);
}

// Static with a QPointer, so after resuming the coroutine can tell whether the source was
// destroyed meanwhile.
Task InotifyScreenshotSource::verify(QPointer<InotifyScreenshotSource> self, QThreadPool& pool,
                                     std::filesystem::path file, std::uintmax_t size) {
  // Awaiters are named: GCC 12 destroys a temporary awaiter's members twice.
  auto checking = onWorker(pool, [file] { return isCompleteScreenshot(file); });
  const bool complete = co_await checking;
  // stop() cancels this task through candidate.verification; a cancelled or orphaned check ends
  // without touching the maps.
  if (!self || isCancelled()) co_return;
  self->verified(file, size, complete);
}

void InotifyScreenshotSource::verified(const std::filesystem::path& file, std::uintmax_t checkedSize,
                                       bool complete) {
  const auto found = candidates_.find(file);
  if (found == candidates_.end()) return;
  Candidate& candidate = found->second;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) {
    candidates_.erase(found);
    return;
  }
  // Reported only when the decode found the file whole and its size did not change while it was
  // checked.
  if (complete && size == checkedSize) {
    // Read before the entry is erased. A file that is too old is not added to reported_, so a
    // later event can consider it again.
    const std::optional<Date> created = creationDate(file);
    candidates_.erase(found);
    // Example: with since_ 100.00, a birth time of 99.97 gives 100.02 and is reported, while 99.90
    // gives 99.95 and is dropped.
    if (!created || *created + fileClockLag < since_) return;
    reported_.insert(file);
    if (added_) added_({file});
    return;
  }
  const double now = scheduler_.now();
  // An unchanged but incomplete file keeps being re-verified at each poll. Example: with
  // stableSince 0 and a failed check ending at t=10.0, the file is dropped.
  if (size != candidate.size) {
    candidate.size = size;
    candidate.stableSince = now;
  } else if (now - candidate.stableSince >= giveUpSeconds) {
    candidates_.erase(found);
    return;
  }
  scheduleCheck(file, candidate);
}

}  // namespace velquin
