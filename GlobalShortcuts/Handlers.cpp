// SPDX-License-Identifier: GPL-3.0-or-later
// Actions attached to names, and the dispatch of a press or release to them.
#include <algorithm>
#include <utility>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/Registration.h"

namespace GlobalShortcuts {
namespace {

void attach(std::vector<NamedActions>& table, const Name& name, Action action) {
  // Menu tracking starts with the first attachment; repeated calls are allowed.
  installMenuTrackingObservers();
  auto entry = std::ranges::find(table, name, &NamedActions::name);
  // There is one entry per name; actions are appended, so they run in the order attached.
  if (entry == table.end()) entry = table.insert(table.end(), {name, {}});
  entry->actions.push_back(std::move(action));
  // A name with no readable stored shortcut registers nothing now; its actions wait for a later
  // save or enable().
  if (const auto shortcut = getShortcut(name)) registerIfNeeded(*shortcut);
}

void erase(std::vector<NamedActions>& table, const Name& name) {
  std::erase_if(table, [&](const NamedActions& entry) { return entry.name == name; });
}

// Tables are copied first: an action may attach or remove actions, or destroy a
// stream, while the press is being dispatched.
void dispatch(std::vector<NamedActions> actions, std::vector<NamedStreams> streams,
              const Shortcut& shortcut) {
  // While paused, a press or release runs nothing, not even the streams.
  if (isPaused()) return;
  // The store is read again for each name, so every name storing the pressed combination runs.
  for (const NamedActions& entry : actions)
    if (getShortcut(entry.name) == shortcut)
      for (const Action& action : entry.actions) action();
  // Streams run after all actions.
  for (const NamedStreams& entry : streams)
    if (getShortcut(entry.name) == shortcut)
      for (const auto& [id, action] : entry.actions) action();
}

}  // namespace

void onKeyDown(const Name& name, Action action) {
  attach(moduleState().keyDownHandlers, name, std::move(action));
}

void onKeyUp(const Name& name, Action action) {
  attach(moduleState().keyUpHandlers, name, std::move(action));
}

void removeHandler(const Name& name) {
  ModuleState& state = moduleState();
  erase(state.keyDownHandlers, name);
  erase(state.keyUpHandlers, name);
  // Both tables are cleared first, so this name no longer counts as using the shortcut when it is
  // released.
  if (const auto shortcut = getShortcut(name)) releaseShortcut(*shortcut);
}

void removeAllHandlers() {
  ModuleState& state = moduleState();
  // Shortcuts are gathered before the tables are cleared, because the names are lost afterwards.
  // The set releases a combination shared by several names once.
  QSet<Shortcut> shortcuts;
  for (const auto* table : {&state.keyDownHandlers, &state.keyUpHandlers})
    for (const NamedActions& entry : *table)
      if (const auto shortcut = getShortcut(entry.name)) shortcuts.insert(*shortcut);
  state.keyDownHandlers.clear();
  state.keyUpHandlers.clear();
  for (const Shortcut& shortcut : shortcuts) releaseShortcut(shortcut);
}

void handleKeyDown(const Shortcut& shortcut) {
  const ModuleState& state = moduleState();
  // The tables are passed by value, so dispatch works on copies.
  dispatch(state.keyDownHandlers, state.keyDownStreamHandlers, shortcut);
}

void handleKeyUp(const Shortcut& shortcut) {
  const ModuleState& state = moduleState();
  dispatch(state.keyUpHandlers, state.keyUpStreamHandlers, shortcut);
}

}  // namespace GlobalShortcuts
