// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own icon: the SVG the desktop shows for Velquin, built into the
// program, so every window and the welcome header draw it sharply at any size
// without depending on the installed icon theme.
#pragma once

#include <QIcon>

namespace velquin {

QIcon programIcon();

}  // namespace velquin
