// SPDX-License-Identifier: GPL-3.0-or-later
// The connected displays as Qt's GUI application sees them.
//
// screens() lists QGuiApplication::screens() with the primary display first: the
// id is the screen's name(), the frame its geometry and the available top the top
// edge of its available geometry, both in design y-up coordinates. A display
// added or removed, or a change of any display's geometry or available geometry,
// schedules one onChange for the next event-loop turn, however many arrive in
// this one. No screen is kept beyond the signal that names it. GUI thread only.
#pragma once

#include <QObject>

#include "app/notch/ScreensPort.h"

class QScreen;

namespace velquin {

class QtScreens final : public QObject, public ScreensPort {
 public:
  explicit QtScreens(QObject* parent = nullptr);

  std::vector<ScreenInfo> screens() const override;

 private:
  void watch(QScreen* screen);
  void changed();

  bool changePending_ = false;
};

}  // namespace velquin
