// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/FlightLaunch.h"

namespace velquin {

void FlightLaunch::setSlot(QRectF slot) {
  // An unchanged value does nothing.
  if (slot_ == slot) {
    return;
  }
  slot_ = slot;
  launch();
}

void FlightLaunch::setFlight(std::optional<QPointF> flight) {
  if (flight_ == flight) {
    return;
  }
  flight_ = flight;
  launch();
}

void FlightLaunch::launch() {
  // A launch needs both a flight and a slot and happens once, because launched_ is never cleared.
  if (!flight_ || launched_ || !slot_) {
    return;
  }
  launched_ = true;
  // With reduced motion the card counts as launched and is shown at rest, but trigger is not
  // raised, so no flight plays.
  if (reduceMotion_ && reduceMotion_()) {
    return;
  }
  start_ = *flight_ - slot_->center();
  ++trigger_;
}

}  // namespace velquin
