// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotchDesktop.h"

#include "app/linux/NotchPanel.h"

namespace velquin {

NotchDesktop::NotchDesktop(Scheduler& scheduler, const MotionPreference& motion)
    : motion_(motion), dragWatcher_(scheduler, dragSource_) {}

PanelFactory NotchDesktop::panelFactory() const {
  // The factory keeps a pointer to this desktop's preference, so the desktop must outlive the
  // factory and every panel it makes.
  const MotionPreference* motion = &motion_;
  return [motion](NotchModel& model) -> std::unique_ptr<PanelPort> {
    return std::make_unique<NotchPanel>(model, *motion);
  };
}

}  // namespace velquin
