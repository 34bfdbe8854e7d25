// SPDX-License-Identifier: GPL-3.0-or-later
// The tray as the opened notch shows it: the selected entry, or nothing.
//
// The view shows one EntryView for Tray::selected(); when the selected entry's id
// changes, a new EntryView replaces the old one (deferred, the old one deleted
// later: Remove and the pager run inside it). Thumbnails, missing marks, groups,
// the number of entries and spitID update the shown view in place. The entry
// whose id is spitID is the one entering the tray: its labels wait before they
// fade in and its redacted card flies in from the mouth, (width / 2, -10) in this
// view's coordinates, known once the view has a size. With showsDragSource the
// redacted card can be dragged out; onDragChange hears when such a drag starts
// and ends.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/Scheduler.h"
#include "app/tray/DragStarter.h"
#include "app/tray/Tray.h"
#include "library/tray/Uuid.h"

namespace velquin {

class EntryView;

struct TrayViewServices {
  Scheduler& scheduler;
  FileRevealer& revealer;
  MotionPreference& motion;
  DragStarter& dragStarter;
};

// The desktop's services and the real drag starter.
TrayViewServices defaultTrayViewServices();

class TrayView final : public QWidget {
 public:
  TrayView(Tray& tray, std::optional<Uuid> spitID, bool showsDragSource,
           std::function<void(bool)> onDragChange,
           TrayViewServices services = defaultTrayViewServices(), QWidget* parent = nullptr);

  void setSpitID(std::optional<Uuid> spitID);
  // The shown entry's view; nothing for an empty tray.
  EntryView* entryView() const;
  std::optional<QPointF> mouth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRefresh();
  void refresh();

  Tray& tray_;
  std::optional<Uuid> spitID_;
  bool showsDragSource_;
  std::function<void(bool)> onDragChange_;
  TrayViewServices services_;
  QSize size_;  // as last measured; zero until the first resize
  QPointer<EntryView> entryView_;
  bool refreshPending_ = false;
};

}  // namespace velquin
