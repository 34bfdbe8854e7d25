// SPDX-License-Identifier: GPL-3.0-or-later
// One tray entry: its original and its redacted copy side by side, a summary
// line, an optional notes line and a row of buttons with a pager.
//
// The view is bound to one entry id for its whole life; the tray view replaces it
// when another entry is shown, so all its state (Copied titles, labels shown, the
// fly-in) starts fresh. refresh() takes the entry's current thumbnails, missing
// mark, batch members and place from the tray in place (the tray view calls it
// whenever the tray's list, groups, thumbnails or missing marks change).
//
// The redacted card (object name "trayRedactedCard") is dragged out only while
// a file at the entry's path stands for its copy (Tray::offersCopy), looked at
// when the drag begins.
//
// Copy and Copy All copy through the tray and read "Copied" for 1.4 s after the
// first press (each press schedules its own reset), only when something was
// copied. Copy All copies the members read at the last refresh, so a member
// removed or expired since is neither counted in its help text nor copied. Show in
// Folder shows the copy in the file manager; Remove removes the entry; the
// chevrons move the selection. These may delete this view afterwards (deferred).
//
// Every button shows its full title. When the button row is wider than the view
// at the design's 8 px gaps and 12 px side padding, the gaps narrow (down to 4,
// then 2 px) and the buttons' side padding shrinks (down to 4 px) until it fits.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/platform/FileRevealer.h"
#include "app/tray/FileCard.h"
#include "app/tray/Tray.h"

class QHBoxLayout;
class QLabel;

namespace velquin {

class ElidedText;
class GlyphButton;
class PillButton;

struct EntryViewServices {
  Scheduler& scheduler;
  FileRevealer& revealer;
  MotionPreference& motion;
  DragStarter& dragStarter;
};

class EntryView final : public QWidget {
 public:
  EntryView(Tray& tray, TrayEntry entry, bool spit, std::optional<QPointF> mouth,
            bool showsDragSource, std::function<void(bool)> onDragChange,
            EntryViewServices services, QWidget* space, QWidget* parent = nullptr);

  const TrayEntry& entry() const { return entry_; }
  void refresh();
  void setSpit(bool spit);
  void setMouth(std::optional<QPointF> mouth);

  FileCard& originalCard() const { return *originalCard_; }
  FileCard& redactedCard() const { return *redactedCard_; }
  PillButton& copyButton() const { return *copy_; }
  PillButton& copyAllButton() const { return *copyAll_; }
  PillButton& revealButton() const { return *reveal_; }
  PillButton& removeButton() const { return *remove_; }
  GlyphButton& previousButton() const { return *previous_; }
  GlyphButton& nextButton() const { return *next_; }
  QLabel& pagerLabel() const { return *pagerLabel_; }
  QWidget& pager() const { return *pager_; }
  ElidedText& summaryLine() const { return *summary_; }
  ElidedText& notesLine() const { return *notes_; }
  bool copied() const { return copied_; }
  bool copiedAll() const { return copiedAll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Copies `entries`; when something was copied, `flag` reads true for 1.4 s.
  void copy(const std::vector<TrayEntry>& entries, bool EntryView::*flag);
  void updateTitles();
  void fitButtonRow();
  void updateFlight();
  // Whether the copy is still at its path, for the drag source; when not, the
  // entry is marked missing afterwards.
  bool offersCopy();
  // The summary with the entry's age, worked out now; nothing redraws it on a timer.
  void updateSummary();

  Tray& tray_;
  TrayEntry entry_;
  bool spit_;
  std::optional<QPointF> mouth_;
  bool showsDragSource_;
  std::function<void(bool)> onDragChange_;
  EntryViewServices services_;
  std::vector<TrayEntry> members_;
  bool copied_ = false;
  bool copiedAll_ = false;

  FileCard* originalCard_;
  FileCard* redactedCard_;
  ElidedText* summary_;
  ElidedText* notes_;
  PillButton* copy_;
  PillButton* copyAll_;
  PillButton* reveal_;
  PillButton* remove_;
  QHBoxLayout* buttonRow_;
  QWidget* pager_;
  GlyphButton* previous_;
  QLabel* pagerLabel_;
  GlyphButton* next_;
};

}  // namespace velquin
