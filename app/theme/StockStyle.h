// SPDX-License-Identifier: GPL-3.0-or-later
// Stock Qt parts (scroll bars) inside the shell's painted views: they are drawn by
// the Fusion style with a dark palette, whatever the desktop's style.
//
// useDarkPalette gives a widget and everything below it a dark palette (palettes
// propagate to children). useStockStyle gives the widget and its current children
// the shared Fusion style (styles do not propagate), which lives as long as the
// application.
#pragma once

class QWidget;

namespace velquin {

void useDarkPalette(QWidget& widget);
void useStockStyle(QWidget& widget);

}  // namespace velquin
