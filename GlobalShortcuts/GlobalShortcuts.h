// SPDX-License-Identifier: GPL-3.0-or-later
// Named global shortcuts: every slot's shortcut lives in the DefaultsStore, code
// attaches actions to names, and a press of a stored combination anywhere on the
// desktop runs the actions of every name that stores it.
//
// Stored form under "GlobalShortcuts_" + rawValue: a string holding
// {"carbonKeyCode":N,"carbonModifiers":M}; the bool false (a slot cleared although
// its name has a default, so the default is not stored again); or nothing. Only
// the string reads as a shortcut, and the store is read anew on every call and
// every press: nothing is cached here.
//
// A shortcut is registered with the HotKeyBackend once per combination. A
// registration the backend refuses (or drops later) is remembered as failed and
// tried again at the next enable(), attachment or save; isEnabled(name) is true
// only for a live registration. A combination is taken back only when no other
// name with actions or event streams still stores it.
//
// All state is process-wide and belongs to the GUI thread. The services are
// given once at start-up; until then the module uses a store in memory, no hot
// keys (every registration fails as unavailable) and a US keyboard layout.
#pragma once

#include <QList>

#include <functional>
#include <optional>
#include <vector>

#include "GlobalShortcuts/Name.h"
#include "GlobalShortcuts/Shortcut.h"

class QMenu;

namespace GlobalShortcuts {

class DefaultsStore;
class HotKeyBackend;
class KeyboardLayout;

enum class EventType { keyDown, keyUp };
using Action = std::function<void()>;

inline constexpr char keyPrefix[] = "GlobalShortcuts_";

// Services, kept by reference for the life of the process (or until replaced).
// Give the store before making a name with a default: a default stored earlier
// goes to the module's own store in memory. A new backend starts with the
// registrations of the old one forgotten, and registers the stored shortcuts of
// every name with actions or event streams.
void setDefaultsStore(DefaultsStore& store);
void setHotKeyBackend(HotKeyBackend& backend);
void setKeyboardLayout(KeyboardLayout& layout);
// The menus conflictingMainMenuItem() searches (the program's tray menu).
void setMainMenus(const QList<QMenu*>& menus);

// Slots.
std::optional<Shortcut> getShortcut(const Name& name);
void saveShortcut(const Shortcut& shortcut, const Name& name);
// Stores `shortcut`, or clears the slot: a name without default loses its key, a
// name with a default keeps false. Clearing a slot without a readable shortcut
// changes nothing and announces nothing.
void setShortcut(const std::optional<Shortcut>& shortcut, const Name& name);
bool hasStoredValue(const Name& name);
// A name (without default) for every key with the prefix.
std::vector<Name> storedNames();
// setShortcut(name.defaultShortcut()) for each name in order.
void reset(const std::vector<Name>& names);
template <typename... More>
void reset(const Name& name, const More&... more) { reset(std::vector<Name>{name, more...}); }
// Resets every stored name as one without default: readable shortcuts lose their
// keys; false and unreadable values stay.
void resetAll();
// Emits ShortcutCenter::shortcutByNameDidChange for `name`.
void postShortcutChanged(const Name& name);

// Actions, run in the order attached; attaching registers a stored shortcut.
void onKeyDown(const Name& name, Action action);
void onKeyUp(const Name& name, Action action);
void removeHandler(const Name& name);
void removeAllHandlers();
// The two callbacks given to the backend: run the actions, then the event streams,
// of every name storing `shortcut`; nothing runs while paused.
void handleKeyDown(const Shortcut& shortcut);
void handleKeyUp(const Shortcut& shortcut);

// Switches and registration.
bool isEnabled();
// Setting a different value makes the backend choose its mode again.
void setEnabled(bool enabled);
bool isEnabled(const Name& name);
// The name's stored shortcut was refused or dropped by the backend.
bool registrationFailed(const Name& name);
bool isPaused();
void setPaused(bool paused);
bool isMenuOpen();
void enable(const std::vector<Name>& names);
template <typename... More>
void enable(const Name& name, const More&... more) { enable(std::vector<Name>{name, more...}); }
// Takes back the stored shortcuts of `names`; actions and stored values stay.
void disable(const std::vector<Name>& names);
template <typename... More>
void disable(const Name& name, const More&... more) { disable(std::vector<Name>{name, more...}); }

// Starts counting this program's open menus once an application object exists;
// safe to call any number of times.
void installMenuTrackingObservers();

}  // namespace GlobalShortcuts
