// SPDX-License-Identifier: GPL-3.0-or-later
// The module's bookkeeping of hot-key registrations, for the module's own files.
// Each combination is registered with the backend at most once; a refusal or a
// later drop puts it among the failed ones, which the next registerIfNeeded tries
// again. Every change of a combination's status is announced for each stored name
// that holds it.
#pragma once

#include <functional>

#include "GlobalShortcuts/Shortcut.h"

namespace GlobalShortcuts {

// Registers `shortcut` unless it is live already.
void registerIfNeeded(const Shortcut& shortcut);
// Takes `shortcut` back from the backend and forgets its status.
void unregisterShortcut(const Shortcut& shortcut);
// Takes `shortcut` back unless a name with actions or event streams still stores it.
void releaseShortcut(const Shortcut& shortcut);
// Whether any combination is among the failed ones.
bool anyRegistrationFailed();
// Registers again each failed combination for which `worthTrying` holds.
void retryFailedRegistrations(const std::function<bool(const Shortcut&)>& worthTrying);

}  // namespace GlobalShortcuts
