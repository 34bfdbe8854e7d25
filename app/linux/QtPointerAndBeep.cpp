// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/QtPointerAndBeep.h"

#include <QApplication>
#include <QCursor>

namespace velquin {

// QCursor::pos() gives an integer point in Qt's y-down space. It is widened to QPointF for the
// conversion to design y-up.
ScreenPoint QtPointer::location() const { return DesignCoordinates::fromQt(QPointF(QCursor::pos())); }

void QtBeep::beep() { QApplication::beep(); }

}  // namespace velquin
