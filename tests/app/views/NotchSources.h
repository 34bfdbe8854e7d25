// SPDX-License-Identifier: GPL-3.0-or-later
// A pile and a tray of their own, on virtual time, for the content view's tests:
// the hosted tray gets services that never start a drag.
#pragma once

#include "app/core/Pile.h"
#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/DragStarter.h"
#include "app/tray/EntryView.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "app/tray/TrayView.h"
#include "app/views/NotchContentView.h"

namespace velquin {

class IdleDragStarter final : public DragStarter {
 public:
  Qt::DropAction start(QWidget*, const DragRequest&) override { return Qt::IgnoreAction; }
};

struct TestNotchSources {
  NotchContentSources sources() {
    return NotchContentSources{pile, tray, [this] {
                                 return TrayViewServices{scheduler, revealer, motion, dragStarter};
                               }};
  }

  Pile pile;
  VirtualScheduler scheduler{Date(Seconds(1797076800.0))};  // 2026-12-12 12:00:00 UTC
  FileThumbnailGenerator generator;
  SystemClipboardWriter clipboard;
  RecordingFileRevealer revealer;
  SettableMotionPreference motion;
  IdleDragStarter dragStarter;
  Tray tray{TrayServices{scheduler, generator, clipboard, revealer, "/nowhere"}};
};

}  // namespace velquin
