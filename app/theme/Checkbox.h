// SPDX-License-Identifier: GPL-3.0-or-later
// The tri-state checkbox: a purely visual symbol, never a control of its own.
//
// all is a ticked square and some a minus square, both in accentColor; none is an
// empty square in white at 45 %. `size` is the symbol's design size; it is drawn
// with its top-left corner at `topLeft`. Rows that show a checkbox are the buttons.
#pragma once

#include <QPointF>

#include "library/review/ReviewSelection.h"

class QPainter;

namespace velquin::Checkbox {

void paint(QPainter& painter, const QPointF& topLeft, qreal size, ReviewSelection::State state);

}  // namespace velquin::Checkbox
