// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer and the beep of the desktop, through Qt.
//
// QtPointer::location() is QCursor::pos() in design y-up coordinates; QtBeep
// sounds the display's bell (QApplication::beep()). GUI thread only; both need
// the program's QApplication.
#pragma once

#include "app/notch/DesktopPorts.h"

namespace velquin {

class QtPointer final : public PointerPort {
 public:
  ScreenPoint location() const override;
};

class QtBeep final : public Beep {
 public:
  void beep() override;
};

}  // namespace velquin
