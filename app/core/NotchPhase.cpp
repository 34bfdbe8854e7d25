// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/NotchPhase.h"

namespace velquin {

// Resting is idle, armed or collecting; hovering, offer, pile, peek and tray are not.
bool NotchPhase::isResting() const {
  return kind_ == Kind::idle || kind_ == Kind::armed || kind_ == Kind::collecting;
}

// These four phases are busy or already showing a result.
bool NotchPhase::refusesDrop() const {
  return kind_ == Kind::working || kind_ == Kind::failed || kind_ == Kind::review ||
         kind_ == Kind::rejected;
}

// This is the resting set plus peek.
bool NotchPhase::allowsTrayShortcut() const {
  return kind_ == Kind::idle || kind_ == Kind::armed || kind_ == Kind::collecting ||
         kind_ == Kind::peek;
}

}  // namespace velquin
