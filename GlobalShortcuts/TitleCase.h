// SPDX-License-Identifier: GPL-3.0-or-later
// Title case by ICU's full case mapping and word boundaries, locale-independent:
// "space" → "Space", "ß" → "Ss", "ö" → "Ö". GUI thread only.
#pragma once

#include <QString>

namespace GlobalShortcuts {

QString titleCase(const QString& text);

}  // namespace GlobalShortcuts
