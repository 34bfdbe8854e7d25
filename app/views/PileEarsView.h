// SPDX-License-Identifier: GPL-3.0-or-later
// The ears shown while items wait on the pile: the last item's thumbnail in the
// left ear (a photo symbol, 11 px at 70 % white, until it arrives) and the count
// badge in the right ear.
//
// The badge is the item count, 11 px bold in ink on an accent capsule at least
// 18 x 18 with 5 px at the sides; every digit is centred in a cell as wide as the
// font's widest digit, so the width does not jitter. When the count changes the
// new number rolls in from below as the old one leaves upwards (NumberRoll), on
// a spring (0.3 s, 0.6). It takes no clicks; its accessible name is the pile's
// title with " waiting to be redacted. Click to open.".
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "app/views/NumberRoll.h"

namespace velquin {

class Pile;

class PileEarsView : public QWidget {
 public:
  PileEarsView(const Pile& pile, qreal zoneHeight, QWidget* parent = nullptr);

  QRectF badgeRect() const;
  QVariantAnimation& rollAnimation() { return roll_.animation(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  const Pile& pile_;
  qreal zoneHeight_;
  NumberRoll roll_;
};

}  // namespace velquin
