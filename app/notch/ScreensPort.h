// SPDX-License-Identifier: GPL-3.0-or-later
// The connected displays, as the notch controller needs them.
//
// GUI thread only. screens() lists them with the primary display first; each has
// the id the desktop gives it (empty when it has none), its frame and the top of
// its available area (below a top bar), both in design y-up coordinates. onChange
// runs after the configuration changed, at most once per event-loop turn.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "library/notch/ScreenRect.h"

namespace velquin {

struct ScreenInfo {
  QString id;
  ScreenRect frame;
  double availableTop = 0;
};

class ScreensPort {
 public:
  virtual ~ScreensPort() = default;
  virtual std::vector<ScreenInfo> screens() const = 0;

  std::function<void()> onChange;
};

}  // namespace velquin
