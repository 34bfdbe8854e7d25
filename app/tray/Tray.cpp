// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/Tray.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/platform/DesktopServices.h"
#include "app/platform/FileIcon.h"
#include "app/tray/AppFolderEntry.h"
#include "app/tray/GeneratorThumbnail.h"
#include "library/tray/AppFolder.h"

namespace velquin {
namespace {

// Floor in seconds for the expiry wait, so an end that is already past does not reschedule with a
// zero or negative delay.
constexpr double minimumExpiryWait = 1.0;
// Thumbnails are shown at half their pixel size, so a 360x300 bitmap covers 180x150 logical
// pixels.
constexpr double thumbnailPixelRatio = 2.0;

}  // namespace

Tray& Tray::shared() {
  // Both objects are built on the first call and reused afterwards; later calls fetch the desktop
  // services again but do not use them.
  static FileThumbnailGenerator* generator = new FileThumbnailGenerator();
  const DesktopServices& services = desktopServices();
  static Tray* tray = new Tray(TrayServices{services.scheduler, *generator, services.clipboard,
                                            services.revealer, appFolderURL(),
                                            [](double olderThan, Date now) { removeExpiredCopies(olderThan, now); }});
  return *tray;
}

Tray::Tray(TrayServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

void Tray::setSelectedID(std::optional<Uuid> id) {
  if (id == selectedID_) {
    return;
  }
  selectedID_ = id;
  emit selectedIDChanged();
}

std::optional<TrayEntry> Tray::selected() const {
  const std::vector<TrayEntry>& entries = list_.entries();
  if (entries.empty()) {
    return std::nullopt;
  }
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const TrayEntry& entry) {
    return selectedID_ && entry.id == *selectedID_;
  });
  // An id that names no listed entry falls back to the newest entry, which is what selectedIndex()
  // reports as 0.
  return found != entries.end() ? *found : entries.front();
}

int Tray::selectedIndex() const {
  const std::vector<TrayEntry>& entries = list_.entries();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const TrayEntry& entry) {
    return selectedID_ && entry.id == *selectedID_;
  });
  return found != entries.end() ? static_cast<int>(found - entries.begin()) : 0;
}

void Tray::setRetention(double seconds) {
  list_.setRetention(seconds);
  // Expiring right after the change makes a shorter retention take effect at once; listChanged is
  // emitted even when nothing expired.
  const std::vector<TrayEntry> expired = list_.expire(services_.scheduler.wallNow());
  emit listChanged();
  for (const TrayEntry& entry : expired) {
    discard(entry);
  }
  scheduleExpiry();
  if (!expired.empty()) {
    notifyChange();
  }
}

void Tray::add(TrayEntry entry, std::function<void()> done) {
  struct PendingAdd {
    TrayEntry entry;
    std::optional<FileIdentity> copy;
    std::optional<QImage> original;
    std::optional<QImage> redacted;
    std::function<void()> done;
  };
  // The identity is taken before thumbnailing starts, so a file written later under the same path
  // is not counted as this entry's copy.
  const std::optional<FileIdentity> copy = FileIdentity::of(entry.redacted);
  auto pending = std::make_shared<PendingAdd>(PendingAdd{std::move(entry), copy, {}, {}, std::move(done)});
  // finish runs after each thumbnail arrives, but only the call that finds both images set does
  // the work, so the entry is inserted exactly once; both callbacks share `pending`, which keeps
  // the entry alive until then.
  auto finish = [this, pending] {
    if (!pending->original || !pending->redacted) {
      return;
    }
    const Uuid id = pending->entry.id;
    // Thumbnails are stored before insertion, so views reacting to listChanged already find them.
    thumbnails_[id] = Thumbnails{*pending->original, *pending->redacted};
    emit thumbnailsChanged();
    if (pending->copy) copies_[id] = *pending->copy;
    // insert returns the entries pushed out at capacity; they are forgotten and kept in evicted_
    // with their copies left on disk.
    const std::vector<TrayEntry> evicted = list_.insert(pending->entry);
    emit listChanged();
    for (const TrayEntry& gone : evicted) {
      forget(gone);
      evicted_.push_back(gone);
    }
    if (!evicted.empty()) {
      Logger(lcTray()).log(evicted.size() == 1 ? "Evicted %{public}ld tray entry"
                                               : "Evicted %{public}ld tray entries",
                           evicted.size());
    }
    setSelectedID(id);
    scheduleExpiry();
    notifyChange();
    if (pending->done) {
      pending->done();
    }
  };
  // `this` serves as the context, so no callback runs once the tray is gone, and the entry is then
  // never inserted.
  thumbnail(pending->entry.original, this, [pending, finish](QImage image) {
    pending->original = std::move(image);
    finish();
  });
  thumbnail(pending->entry.redacted, this, [pending, finish](QImage image) {
    pending->redacted = std::move(image);
    finish();
  });
}

void Tray::remove(const TrayEntry& entry) {
  const std::optional<TrayEntry> removed = list_.remove(entry.id);
  if (!removed) {
    return;
  }
  emit listChanged();
  discard(*removed);
  // Clearing the selection lets selected() fall back to the newest entry.
  if (selectedID_ == entry.id) {
    setSelectedID(std::nullopt);
  }
  scheduleExpiry();
  notifyChange();
}

void Tray::group(const std::vector<Uuid>& ids) {
  // A single id or none forms no batch.
  if (ids.size() < 2) {
    return;
  }
  // Each call makes a fresh batch, so ids that were already grouped move into the new one.
  const Uuid batch = Uuid::random();
  for (const Uuid& id : ids) {
    groups_[id] = batch;
  }
  emit groupsChanged();
}

std::optional<TrayEntry> Tray::entry(const Uuid& id) const {
  const auto matches = [&](const TrayEntry& candidate) { return candidate.id == id; };
  // Listed entries are searched before evicted ones.
  for (const std::vector<TrayEntry>* entries : {&list_.entries(), &evicted_}) {
    const auto found = std::find_if(entries->begin(), entries->end(), matches);
    if (found != entries->end()) return *found;
  }
  return std::nullopt;
}

bool Tray::holdsCopy(const TrayEntry& entry) const {
  const auto copy = copies_.find(entry.id);
  // The file is identified again now; a file that is gone or replaced does not match the recorded
  // identity.
  return copy != copies_.end() && FileIdentity::of(entry.redacted) == copy->second;
}

bool Tray::offersCopy(const TrayEntry& entry) const {
  const std::optional<FileIdentity> file = FileIdentity::of(entry.redacted);
  if (!file) return false;
  // The first recorded copy matching the file decides: the entry's own gives true, another entry's
  // gives false; no match gives true.
  for (const auto& [id, copy] : copies_) {
    if (copy == *file) return id == entry.id;
  }
  return true;
}

std::vector<TrayEntry> Tray::members(const TrayEntry& entry) const {
  const auto batch = groups_.find(entry.id);
  if (batch == groups_.end()) {
    // An ungrouped entry is its own only member, whether it is listed or not.
    return {entry};
  }
  std::vector<TrayEntry> members;
  // Scanning the list in order yields members newest first and leaves out evicted batch members.
  for (const TrayEntry& listed : list_.entries()) {
    const auto listedBatch = groups_.find(listed.id);
    if (listedBatch != groups_.end() && listedBatch->second == batch->second) {
      members.push_back(listed);
    }
  }
  return members;
}

void Tray::refreshMissing() {
  std::set<Uuid> missing;
  for (const TrayEntry& entry : list_.entries()) {
    if (!offersCopy(entry)) {
      missing.insert(entry.id);
    }
  }
  if (missing != missing_) {
    missing_ = std::move(missing);
    emit missingChanged();
  }
}

void Tray::moveSelection(int step) {
  const std::vector<TrayEntry>& entries = list_.entries();
  if (entries.empty()) {
    return;
  }
  const int last = static_cast<int>(entries.size()) - 1;
  // Example with 3 entries: from index 2, step +1 stays at 2; from index 1, step -5 goes to 0.
  const int index = std::clamp(selectedIndex() + step, 0, last);
  setSelectedID(entries[static_cast<std::size_t>(index)].id);
}

int Tray::copyToPasteboard(const std::vector<TrayEntry>& entries) {
  std::vector<std::filesystem::path> paths;
  bool foundMissing = false;
  for (const TrayEntry& entry : entries) {
    // Entries already marked missing are skipped without touching the disk; the others are checked
    // now.
    if (missing_.count(entry.id) > 0) continue;
    if (!offersCopy(entry)) {
      foundMissing = true;
      continue;
    }
    paths.push_back(entry.redacted);
  }
  // The marks are refreshed even when nothing gets written, so the view can show the newly missing
  // copies.
  if (foundMissing) refreshMissing();
  if (paths.empty()) {
    return 0;
  }
  services_.clipboard.write(fileUrlsMimeData(paths));
  return static_cast<int>(paths.size());
}

void Tray::revealLatest() {
  if (list_.entries().empty()) {
    return;
  }
  // The front of the list is the newest entry.
  services_.revealer.reveal({list_.entries().front().redacted});
}

void Tray::thumbnail(const std::filesystem::path& path, QObject* context,
                     std::function<void(QImage)> done) {
  generatorThumbnail(services_.generator, services_.scheduler, path, thumbnailTimeout, context,
                     [tray = QPointer<Tray>(this), path, done = std::move(done)](
                         std::optional<QImage> image) {
                       // Once the tray is gone, done is never called.
                       if (!tray) {
                         return;
                       }
                       if (!image) {
                         // A failed or timed-out picture is replaced by the file's icon.
                         done(fileIcon(path));
                         return;
                       }
                       image->setDevicePixelRatio(thumbnailPixelRatio);
                       done(std::move(*image));
                     });
}

void Tray::discard(const TrayEntry& entry) {
  // holdsCopy must be read before forget erases the entry's recorded identity, or it would always
  // be false.
  const bool ownCopy = holdsCopy(entry);
  forget(entry);
  // The copy is deleted only when the program made it, it is still the recorded file, and it lies
  // in the program's folder; a failed delete is ignored.
  if (entry.ownedByApp && ownCopy && entryLiesInside(entry.redacted, services_.appFolder)) {
    std::error_code ignored;
    std::filesystem::remove(entry.redacted, ignored);
  }
}

void Tray::forget(const TrayEntry& entry) {
  if (thumbnails_.erase(entry.id) > 0) {
    emit thumbnailsChanged();
  }
  if (missing_.erase(entry.id) > 0) {
    emit missingChanged();
  }
  if (groups_.erase(entry.id) > 0) {
    emit groupsChanged();
  }
  copies_.erase(entry.id);
}

void Tray::scheduleExpiry() {
  // The old task is cancelled before a new one is made, which keeps at most one pending.
  expiry_.cancel();
  expiry_ = Scheduler::Handle();
  std::optional<Date> next = list_.nextExpiry();
  for (const TrayEntry& gone : evicted_) {
    // Evicted entries' ends use the current retention, so changing the retention moves them too.
    const Date end = gone.date + Seconds(list_.retention());
    if (!next || end < *next) next = end;
  }
  if (!next) {
    return;
  }
  // Example: an end 0.3 s away waits 1 s; an end 90 s away waits 90 s.
  const double wait = std::max(minimumExpiryWait, (*next - services_.scheduler.wallNow()).count());
  expiry_ = services_.scheduler.after(wait, this, [this] { runExpiry(); });
}

void Tray::runExpiry() {
  const Date now = services_.scheduler.wallNow();
  const std::vector<TrayEntry> expired = list_.expire(now);
  if (!expired.empty()) {
    emit listChanged();
  }
  for (const TrayEntry& entry : expired) {
    discard(entry);
  }
  // Example: with a retention of 600 s, an evicted entry that is 600 s old is dropped here.
  std::erase_if(evicted_, [&](const TrayEntry& gone) { return (now - gone.date).count() >= list_.retention(); });
  // The age clean-up runs after the list's own expiry, on every run.
  if (services_.cleanUpAppFolder) services_.cleanUpAppFolder(list_.retention(), now);
  Logger(lcTray()).log(expired.size() == 1 ? "Expired %{public}ld tray entry" : "Expired %{public}ld tray entries",
                       expired.size());
  scheduleExpiry();
  if (!expired.empty()) {
    notifyChange();
  }
}

void Tray::notifyChange() {
  if (onChange) {
    onChange();
  }
}

}  // namespace velquin
