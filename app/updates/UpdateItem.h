// SPDX-License-Identifier: GPL-3.0-or-later
// An update as the updater shows it to the program: the version the user reads.
#pragma once

#include <QString>

namespace velquin {

struct UpdateItem {
  QString displayVersion;
};

}  // namespace velquin
