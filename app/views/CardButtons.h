// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons of the notch's cards: capsule pills that never take the keyboard
// focus and have no shortcut; a click runs `onClick`.
#pragma once

#include <functional>

#include "app/theme/PillButton.h"

namespace velquin {

PillButton* makeCardButton(const QString& text, CardPill style, const QString& objectName,
                           std::function<void()> onClick, QWidget* parent);

}  // namespace velquin
