// SPDX-License-Identifier: GPL-3.0-or-later
// The module's process-wide state, one struct made on first use (so no other
// file's static can see it half-built) and touched only on the GUI thread. For the
// module's own files.
#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/MemoryDefaultsStore.h"
#include "GlobalShortcuts/XkbNamesLayout.h"

class QCoreApplication;

namespace GlobalShortcuts {

class MenuTracker;

// A name's actions, in the order attached.
struct NamedActions {
  Name name;
  std::vector<Action> actions;
};

// A name's event streams, by stream id. A name without streams has no entry.
struct NamedStreams {
  Name name;
  std::map<QUuid, Action> actions;
};

struct ModuleState {
  ModuleState();
  ~ModuleState();

  bool isEnabled = true;
  bool isPaused = false;
  bool isMenuOpen = false;

  // Ordered by each name's first attachment.
  std::vector<NamedActions> keyDownHandlers;
  std::vector<NamedActions> keyUpHandlers;
  std::vector<NamedStreams> keyDownStreamHandlers;
  std::vector<NamedStreams> keyUpStreamHandlers;

  // Live registrations, and the ones the backend refused or dropped.
  QSet<Shortcut> registeredShortcuts;
  QSet<Shortcut> failedShortcuts;

  MemoryDefaultsStore fallbackStore;
  DefaultsStore* defaults = &fallbackStore;
  HotKeyBackend* hotKeys = nullptr;
  XkbNamesLayout fallbackLayout;
  KeyboardLayout* layout = &fallbackLayout;

  QList<QPointer<QMenu>> mainMenus;

  std::unique_ptr<MenuTracker> menuTracker;
  QPointer<QCoreApplication> trackedApplication;
};

ModuleState& moduleState();

// The stored slot key of `name`.
QString storageKey(const Name& name);

}  // namespace GlobalShortcuts
