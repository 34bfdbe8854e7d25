// SPDX-License-Identifier: GPL-3.0-or-later
// The notch body's measures for one phase on one zone.
//
// Grown phases (hovering, review, rejected, pile, tray, working, failed, offer)
// use flares of 14 and a bottom radius of 26 (30 in review) with a shadow at
// 0.35; resting phases (idle, armed, collecting, peek) follow the zone: flares 6
// and radius 10 on a hardware notch, no flares and half the zone's height on a
// pill, without shadow. The content is the base size widened by both flares.
#pragma once

#include <QSizeF>

#include "app/core/NotchPhase.h"
#include "library/notch/NotchGeometry.h"

namespace velquin {

struct NotchLook {
  double flare = 0;
  double bottomRadius = 0;
  QSizeF baseSize;
  double shadowOpacity = 0;

  QSizeF contentSize() const { return {baseSize.width() + 2 * flare, baseSize.height()}; }

  static NotchLook of(NotchPhase::Kind phase, const NotchGeometry& geometry);

  friend bool operator==(const NotchLook&, const NotchLook&) = default;
};

}  // namespace velquin
