// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's own texts, by key: one table, so the words a user reads and the
// keys tests and alerts name stay together. An unknown key reads as itself.
#pragma once

#include <QString>

namespace GlobalShortcuts {

QString recorderText(const char* key);

}  // namespace GlobalShortcuts
