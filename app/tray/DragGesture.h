// SPDX-License-Identifier: GPL-3.0-or-later
// When a press and a movement become a drag, and how large the dragged picture is.
//
// press(p) remembers where a press began; release() forgets it. move(p, hasUrl) is
// true exactly when a drag should start: a press is remembered, there is a file to
// drag, and p lies at least 3 units (straight-line distance) from the press. A
// start forgets the press, so one press starts at most one drag.
//
// dragImageSize(w, h) fits a picture of w x h into a 72 x 72 box, keeping its
// aspect ratio: small pictures grow, large ones shrink; a zero side counts as 1.
#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace velquin {

class DragGesture {
 public:
  static constexpr double threshold = 3.0;

  void press(QPointF point) { pressPoint_ = point; }
  void release() { pressPoint_.reset(); }
  bool move(QPointF point, bool hasUrl);
  bool isPressed() const { return pressPoint_.has_value(); }

 private:
  std::optional<QPointF> pressPoint_;
};

QSizeF dragImageSize(double width, double height);

}  // namespace velquin
