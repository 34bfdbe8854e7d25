// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a card that may fly in is drawn, and when its flight begins.
//
// A card flies from `flight` (a point, or nothing: it never flies) to its resting
// frame `slot`, both in the tray view's coordinates. setSlot() and setFlight()
// store the new value and try to launch; the launch happens at the first moment
// both are known and only once: it marks the card launched and, unless motion is
// reduced (asked of `reduceMotion` at that moment), sets start (flight point minus
// slot centre) and adds 1 to trigger, which plays the flight. A card with a flight
// is hidden until it is launched; later slots and flights change nothing.
#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace velquin {

class FlightLaunch {
 public:
  explicit FlightLaunch(std::function<bool()> reduceMotion) : reduceMotion_(std::move(reduceMotion)) {}

  void setSlot(QRectF slot);
  void setFlight(std::optional<QPointF> flight);

  bool visible() const { return !flight_ || launched_; }
  bool launched() const { return launched_; }
  QPointF start() const { return start_; }
  int trigger() const { return trigger_; }
  const std::optional<QRectF>& slot() const { return slot_; }
  const std::optional<QPointF>& flight() const { return flight_; }

 private:
  void launch();

  std::function<bool()> reduceMotion_;
  std::optional<QPointF> flight_;
  std::optional<QRectF> slot_;
  bool launched_ = false;
  QPointF start_;
  int trigger_ = 0;
};

}  // namespace velquin
