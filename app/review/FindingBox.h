// SPDX-License-Identifier: GPL-3.0-or-later
// One box over a located finding on the page picture: a checkable button.
//
// boxFrame(r, W, H) is the box of normalised rectangle r on a picture W x H
// logical pixels large: r scaled, grown 2 px left and right and 1.5 px top and
// bottom. The button fills that frame and all of it takes the click. It draws a
// rounded rectangle (radius 2) whose 1.5 px border lies inside its edge with butt
// caps and miter joins: checked, accentColor at 45 % with a solid accent border;
// unchecked, clear with a gray border dashed 3 on, 2 off. Its accessible name is
// "Title: value" and its checked state is the finding's.
#pragma once

#include <QAbstractButton>
#include <QRectF>

#include "library/documents/Finding.h"
#include "library/documents/NormalizedRect.h"

namespace velquin {

QRectF boxFrame(const NormalizedRect& rect, qreal width, qreal height);

class FindingBox : public QAbstractButton {
 public:
  FindingBox(const Finding& finding, NormalizedRect rect, QWidget* parent);

  const Finding& finding() const { return finding_; }
  const NormalizedRect& normalizedRect() const { return rect_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  Finding finding_;
  NormalizedRect rect_;
};

}  // namespace velquin
