// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one real instance of each desktop service.
//
// desktopServices() makes them on first use, which must happen on the GUI thread
// after the application object exists; they live until the process ends. Code that
// needs a service takes it from here (or, in tests, is handed a double) and never
// makes a second one.
#pragma once

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/Scheduler.h"

namespace velquin {

struct DesktopServices {
  Scheduler& scheduler;
  ClipboardWriter& clipboard;
  FileRevealer& revealer;
  MotionPreference& motion;
};

const DesktopServices& desktopServices();

}  // namespace velquin
