// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Registration.h"

#include <algorithm>
#include <vector>

#include "GlobalShortcuts/HotKeyBackend.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {
namespace {

// Scans every stored name, so two names storing the same combination each get their own
// registrationStatusChanged.
void announceStatus(const Shortcut& shortcut) {
  for (const Name& name : storedNames())
    if (getShortcut(name) == shortcut)
      emit ShortcutCenter::instance().registrationStatusChanged(name);
}

// A backend that was replaced since has no say over the current registrations.
void hotKeyDropped(const Shortcut& shortcut, const HotKeyBackend* backend) {
  // A drop from a replaced backend, or of a combination not registered (remove answers false),
  // changes nothing and announces nothing, so a repeated drop is announced once.
  ModuleState& state = moduleState();
  if (state.hotKeys != backend || !state.registeredShortcuts.remove(shortcut)) return;
  state.failedShortcuts.insert(shortcut);
  announceStatus(shortcut);
}

template <typename Table>
bool anyNameStores(const Table& table, const Shortcut& shortcut) {
  // True when any entry's name currently stores `shortcut`; the four handler tables are each
  // tested with this.
  return std::ranges::any_of(table, [&](const auto& entry) { return getShortcut(entry.name) == shortcut; });
}

// The names are copied first: registering announces, and a listener may change
// the tables.
template <typename Table>
void registerStoredShortcuts(const Table& table) {
  std::vector<Name> names;
  for (const auto& entry : table) names.push_back(entry.name);
  for (const Name& name : names)
    if (const auto shortcut = getShortcut(name)) registerIfNeeded(*shortcut);
}

}  // namespace

void registerIfNeeded(const Shortcut& shortcut) {
  // Runs before the early return, so it is called on every request, registered or not.
  installMenuTrackingObservers();
  ModuleState& state = moduleState();
  // Already live: no backend call and no announcement.
  if (state.registeredShortcuts.contains(shortcut)) return;
  // With no backend the combination counts as unavailable and lands among the failed ones.
  const RegistrationStatus status =
      state.hotKeys == nullptr
          ? RegistrationStatus{RegistrationStatus::unavailable}
          : state.hotKeys->register_(
                shortcut, {.onKeyDown = handleKeyDown,
                           .onKeyUp = handleKeyUp,
                           .onDropped = [backend = state.hotKeys](const Shortcut& dropped,
                                                                   RegistrationStatus) {
                             hotKeyDropped(dropped, backend);
                           }});
  if (status.ok()) {
    state.registeredShortcuts.insert(shortcut);
    state.failedShortcuts.remove(shortcut);
  } else {
    state.failedShortcuts.insert(shortcut);
  }
  // Announced after success and failure alike, including a repeated failure.
  announceStatus(shortcut);
}

void unregisterShortcut(const Shortcut& shortcut) {
  ModuleState& state = moduleState();
  // The backend is asked to unregister even when no status is held; the announcement follows only
  // when one was.
  if (state.hotKeys != nullptr) state.hotKeys->unregister(shortcut);
  const bool wasRegistered = state.registeredShortcuts.remove(shortcut);
  const bool hadFailed = state.failedShortcuts.remove(shortcut);
  if (wasRegistered || hadFailed) announceStatus(shortcut);
}

void releaseShortcut(const Shortcut& shortcut) {
  const ModuleState& state = moduleState();
  // Kept while any name in any of the four handler tables stores it; only then is it taken back.
  if (anyNameStores(state.keyDownHandlers, shortcut) || anyNameStores(state.keyUpHandlers, shortcut) ||
      anyNameStores(state.keyDownStreamHandlers, shortcut) ||
      anyNameStores(state.keyUpStreamHandlers, shortcut))
    return;
  unregisterShortcut(shortcut);
}

// The statuses are forgotten without unregistering anything from the old backend; that backend's
// later drops are ignored by the check in hotKeyDropped. Each stored combination is then
// registered with the new one, a combination shared by several names only once.
void setHotKeyBackend(HotKeyBackend& backend) {
  ModuleState& state = moduleState();
  state.hotKeys = &backend;
  state.registeredShortcuts.clear();
  state.failedShortcuts.clear();
  registerStoredShortcuts(state.keyDownHandlers);
  registerStoredShortcuts(state.keyUpHandlers);
  registerStoredShortcuts(state.keyDownStreamHandlers);
  registerStoredShortcuts(state.keyUpStreamHandlers);
}

bool anyRegistrationFailed() { return !moduleState().failedShortcuts.isEmpty(); }

// The set is copied first: each registration changes it and announces.
void retryFailedRegistrations(const std::function<bool(const Shortcut&)>& worthTrying) {
  // Each combination is checked again before retrying, as an earlier registration's announcement
  // may already have changed the set.
  const QSet<Shortcut> failed = moduleState().failedShortcuts;
  for (const Shortcut& shortcut : failed)
    if (moduleState().failedShortcuts.contains(shortcut) && worthTrying(shortcut))
      registerIfNeeded(shortcut);
}

bool isEnabled() { return moduleState().isEnabled; }

void setEnabled(bool enabled) {
  ModuleState& state = moduleState();
  // Setting the same value again makes no backend call.
  if (state.isEnabled == enabled) return;
  state.isEnabled = enabled;
  if (state.hotKeys != nullptr) state.hotKeys->updateEventHandler();
}

bool isEnabled(const Name& name) {
  const ModuleState& state = moduleState();
  const auto shortcut = getShortcut(name);
  // A name whose combination failed, or that stores none, answers false even while the module is
  // enabled.
  return state.isEnabled && shortcut && state.registeredShortcuts.contains(*shortcut);
}

bool registrationFailed(const Name& name) {
  const auto shortcut = getShortcut(name);
  return shortcut && moduleState().failedShortcuts.contains(*shortcut);
}

bool isPaused() { return moduleState().isPaused; }

// Only the flag changes; no backend call is made.
void setPaused(bool paused) { moduleState().isPaused = paused; }

void enable(const std::vector<Name>& names) {
  // Names with no stored shortcut are skipped.
  for (const Name& name : names)
    if (const auto shortcut = getShortcut(name)) registerIfNeeded(*shortcut);
}

void disable(const std::vector<Name>& names) {
  for (const Name& name : names)
    if (const auto shortcut = getShortcut(name)) unregisterShortcut(*shortcut);
}

}  // namespace GlobalShortcuts
