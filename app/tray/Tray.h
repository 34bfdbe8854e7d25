// SPDX-License-Identifier: GPL-3.0-or-later
// The program's model of the redacted copies made since launch.
//
// Tray owns the TrayList (newest first, at most 20 entries) and keeps, per entry,
// its two thumbnails, whether its copy was missing from disk at the last check,
// and the batch it was made in; it tracks the entry on show and removes entries
// once they are older than the retention. It is the only place an entry leaves:
// eviction at the capacity, expiry, a shorter retention, or remove(). A leaving
// entry's thumbnails, missing mark and batch always go. On expiry, a shorter
// retention or remove(), a copy the program saved in its own folder is deleted too
// (the directory entry only: a symbolic link goes, its target stays); copies
// anywhere else are never deleted. An evicted entry's copy always stays: it may be
// younger than the retention the user chose (a batch of more copies than the tray
// holds), so it is left to the age clean-up (services.cleanUpAppFolder, which
// deletes the program's copies by their age), run by every expiry run; the tray
// remembers evicted entries until their retention ends, so that expiry also wakes
// then, and entry() still finds them. Each insertion that evicts logs "Evicted N
// tray entries" ("entry" for 1) in category "tray". Nothing is kept across
// launches.
//
// A copy is the file add() found at the entry's path (FileIdentity: device, inode
// and birth time), not whatever is there later: a file moved away and another
// written under its name (the next copy of the same original) is not the entry's
// copy. holdsCopy() looks at the disk now, and leaving the tray deletes only the
// entry's copy. A file at the path that is no other entry's copy (an editor saved
// over the copy by renaming a new file onto it) still stands for the entry:
// offersCopy() is true for it, so it is dragged, copied and shown; another
// entry's copy at the path makes the entry missing for refreshMissing() like a
// deleted one, and copyToPasteboard() skips it.
//
// Observation: each observed property has a change signal, emitted only when the
// value changes; changes made in place (an insertion or removal, a new thumbnail,
// a group mark, every setRetention) always emit. onChange is called after
// membership changes: always after add(); after setRetention() and an expiry run
// only when something expired; after remove() when the entry was listed; never
// after the other operations.
//
// Expiry: at most one task is pending, and only while the list or the evicted
// entries are not empty. It waits on the scheduler's continuous clock (which
// counts through suspend) until the next end of a retention by the wall clock (of
// a listed or an evicted entry), but at least 1 s, then expires by the wall clock,
// forgets the evicted entries whose retention has ended, runs the age clean-up,
// logs "Expired N tray entries" ("entry" for 1) in category "tray" (also for 0),
// schedules itself again and calls onChange when something expired.
//
// add() makes both thumbnails (each bounded by 1.5 s), then inserts and selects
// the entry, reschedules expiry, calls onChange and finally `done`; two adds in
// flight insert in the order their thumbnails complete. thumbnail() delivers, on
// the GUI thread, the generator's picture shown at half its pixel size (device
// pixel ratio 2), or the file's icon when none came in time; nothing once
// `context` or the tray is gone.
//
// copyToPasteboard() writes the file URLs of the given entries that are not
// missing and still hold their copy, and returns how many it wrote; with none it
// leaves the clipboard as it was and returns 0, so a caller never reports a copy
// that did not happen. An entry found not to hold its copy is marked missing.
//
// GUI thread only.
#pragma once

#include <QImage>
#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/core/FileIdentity.h"
#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/Scheduler.h"
#include "app/tray/ThumbnailGenerator.h"
#include "library/tray/TrayEntry.h"
#include "library/tray/TrayList.h"
#include "library/tray/Uuid.h"

namespace velquin {

struct TrayServices {
  Scheduler& scheduler;
  ThumbnailGenerator& generator;
  ClipboardWriter& clipboard;
  FileRevealer& revealer;
  std::filesystem::path appFolder;  // the program's own folder of copies
  // Deletes the program's copies at least `olderThan` seconds old; none: nothing.
  std::function<void(double olderThan, Date now)> cleanUpAppFolder = {};
};

class Tray final : public QObject {
  Q_OBJECT

 public:
  struct Thumbnails {
    QImage original;
    QImage redacted;
  };

  static constexpr double thumbnailTimeout = 1.5;

  // The program's tray over the desktop services, made on first use.
  static Tray& shared();

  explicit Tray(TrayServices services, QObject* parent = nullptr);

  const TrayList& list() const { return list_; }
  const std::map<Uuid, Thumbnails>& thumbnails() const { return thumbnails_; }
  const std::set<Uuid>& missing() const { return missing_; }
  const std::map<Uuid, Uuid>& groups() const { return groups_; }  // entry id -> batch id

  // The entry on show; may name an entry that is gone.
  std::optional<Uuid> selectedID() const { return selectedID_; }
  void setSelectedID(std::optional<Uuid> id);
  void select(std::optional<Uuid> id) { setSelectedID(id); }

  // The entry whose id is selectedID(), else the newest, else nothing.
  std::optional<TrayEntry> selected() const;
  // The position of selected() in the list; 0 when the list is empty.
  int selectedIndex() const;

  std::function<void()> onChange;

  void setRetention(double seconds);
  void add(TrayEntry entry, std::function<void()> done = {});
  void remove(const TrayEntry& entry);
  void group(const std::vector<Uuid>& ids);
  // The entry with this id: listed, or evicted and within its retention.
  std::optional<TrayEntry> entry(const Uuid& id) const;
  // Whether the file at the entry's path is the copy add() found there.
  bool holdsCopy(const TrayEntry& entry) const;
  // Whether a file at the entry's path stands for it: its copy, or a file that is
  // no other entry's copy.
  bool offersCopy(const TrayEntry& entry) const;
  // The entries listed with `entry`'s batch, newest first; just `entry` without one.
  std::vector<TrayEntry> members(const TrayEntry& entry) const;
  void refreshMissing();
  void moveSelection(int step);
  int copyToPasteboard(const std::vector<TrayEntry>& entries);
  // Shows the newest entry's copy in the file manager (not the selected one's).
  void revealLatest();

  void thumbnail(const std::filesystem::path& path, QObject* context,
                 std::function<void(QImage)> done);

 signals:
  void listChanged();
  void thumbnailsChanged();
  void missingChanged();
  void selectedIDChanged();
  void groupsChanged();

 private:
  // Drops the entry's marks and deletes its copy when the program owns it.
  void discard(const TrayEntry& entry);
  // Drops the entry's thumbnails, missing mark, batch and copy identity; the copy stays.
  void forget(const TrayEntry& entry);
  void scheduleExpiry();
  void runExpiry();
  void notifyChange();

  TrayServices services_;
  TrayList list_;
  std::map<Uuid, Thumbnails> thumbnails_;
  std::set<Uuid> missing_;
  std::optional<Uuid> selectedID_;
  std::map<Uuid, Uuid> groups_;
  std::map<Uuid, FileIdentity> copies_;  // which file each entry's copy is
  std::vector<TrayEntry> evicted_;        // in order of eviction, until their retention ends
  Scheduler::Handle expiry_;
};

}  // namespace velquin
