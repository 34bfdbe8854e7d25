// SPDX-License-Identifier: GPL-3.0-or-later
// Shows, raises and activates a window at the next turn of the event loop, after
// the caller's own steps. A window destroyed meanwhile is left alone. Activation
// is a request: the window manager's focus-stealing prevention may decline it.
#pragma once

class QWidget;

namespace velquin {

void bringWindowToFront(QWidget* window);

}  // namespace velquin
