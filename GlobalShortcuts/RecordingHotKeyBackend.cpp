// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/RecordingHotKeyBackend.h"

#include <algorithm>
#include <utility>

namespace GlobalShortcuts {

// The call is logged before the refusal test, so refused attempts appear in calls() too; a refused
// combination returns its stored status and keeps no hot key.
RegistrationStatus RecordingHotKeyBackend::register_(const Shortcut& shortcut,
                                                    HotKeyCallbacks callbacks) {
  calls_.push_back({Call::Kind::register_, shortcut});
  if (const auto refusal = refused_.constFind(shortcut); refusal != refused_.cend())
    return *refusal;
  // Each success appends an entry, so registering the same combination twice leaves two live hot
  // keys and liveCount answers 2.
  hotKeys_.push_back({shortcut, std::move(callbacks)});
  return {};
}

void RecordingHotKeyBackend::unregister(const Shortcut& shortcut) {
  calls_.push_back({Call::Kind::unregister, shortcut});
  // Removes every live entry for the combination, not just the first.
  std::erase_if(hotKeys_, [&](const HotKey& hotKey) { return hotKey.shortcut == shortcut; });
}

void RecordingHotKeyBackend::updateEventHandler() {
  calls_.push_back({Call::Kind::updateEventHandler, std::nullopt});
}

// A second refusal of the same combination replaces the status stored before.
void RecordingHotKeyBackend::refuse(const Shortcut& shortcut, RegistrationStatus status) {
  refused_.insert(shortcut, status);
}

void RecordingHotKeyBackend::accept(const Shortcut& shortcut) { refused_.remove(shortcut); }

// Returns the first live entry for the combination, or null.
RecordingHotKeyBackend::HotKey* RecordingHotKeyBackend::find(const Shortcut& shortcut) {
  const auto found = std::ranges::find(hotKeys_, shortcut, &HotKey::shortcut);
  return found == hotKeys_.end() ? nullptr : &*found;
}

// `callback` is a pointer to member that picks onKeyDown or onKeyUp from the entry's callbacks.
bool RecordingHotKeyBackend::fire(const Shortcut& shortcut,
                                  std::function<void(const Shortcut&)> HotKeyCallbacks::*callback) {
  const HotKey* hotKey = find(shortcut);
  if (hotKey == nullptr) return false;
  // A copy: the callback may unregister the hot key it runs for.
  const auto run = hotKey->callbacks.*callback;
  run(hotKey->shortcut);
  return true;
}

bool RecordingHotKeyBackend::press(const Shortcut& shortcut) {
  return fire(shortcut, &HotKeyCallbacks::onKeyDown);
}

bool RecordingHotKeyBackend::release(const Shortcut& shortcut) {
  return fire(shortcut, &HotKeyCallbacks::onKeyUp);
}

// The entry is copied before erasing because erase_if invalidates `hotKey`; every entry for the
// combination goes, and onDropped runs once, from the first, after removal, so it already sees the
// hot key gone.
void RecordingHotKeyBackend::drop(const Shortcut& shortcut, RegistrationStatus status) {
  const HotKey* hotKey = find(shortcut);
  if (hotKey == nullptr) return;
  const HotKey dropped = *hotKey;
  std::erase_if(hotKeys_, [&](const HotKey& live) { return live.shortcut == shortcut; });
  dropped.callbacks.onDropped(dropped.shortcut, status);
}

int RecordingHotKeyBackend::liveCount(const Shortcut& shortcut) const {
  return static_cast<int>(std::ranges::count(hotKeys_, shortcut, &HotKey::shortcut));
}

}  // namespace GlobalShortcuts
