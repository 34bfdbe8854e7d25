// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the one field instruction whose result the rich-text model keeps an
// attribute of: HYPERLINK.
#pragma once

#include <QString>

namespace velquin {

// The target of a HYPERLINK field instruction (` HYPERLINK "https://x" \o "tip"`):
// the first quoted argument, or "#" + the \l bookmark argument; empty for any other
// instruction.
QString hyperlinkTarget(const QString& instruction);

}  // namespace velquin
