// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/ProgramIcon.h"

namespace velquin {

QIcon programIcon() { return QIcon(QStringLiteral(":/velquin/velquin.svg")); }

}  // namespace velquin
