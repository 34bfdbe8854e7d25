// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/DesktopServices.h"

#include "app/scheduling/SystemScheduler.h"

namespace velquin {

const DesktopServices& desktopServices() {
  // Made once and never destroyed: the services outlive every window and task,
  // and their Qt objects must not be torn down after the application object.
  static const DesktopServices* services = new DesktopServices{
      *new SystemScheduler(), *new SystemClipboardWriter(), *new DesktopFileRevealer(),
      *new DesktopMotionPreference()};
  return *services;
}

}  // namespace velquin
