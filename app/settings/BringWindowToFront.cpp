// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/BringWindowToFront.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velquin {

void bringWindowToFront(QWidget* window) {
  // A zero-delay single shot runs only once control returns to the event loop. The QPointer turns
  // null if the window is destroyed before then.
  QTimer::singleShot(0, [window = QPointer<QWidget>(window)] {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
  });
}

}  // namespace velquin
