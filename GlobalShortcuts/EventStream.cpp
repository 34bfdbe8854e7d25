// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/EventStream.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/Registration.h"
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {
namespace {

using WeakCallback = std::weak_ptr<const EventStream::Callback>;

// Runs `step` from the GUI thread's event queue.
template <typename Step>
void queue(Step step) {
  // With the center as context, the step runs later from the GUI thread's event queue, never
  // inside the current call.
  QMetaObject::invokeMethod(&ShortcutCenter::instance(), std::move(step), Qt::QueuedConnection);
}

Action yielding(const WeakCallback& callback, EventType type) {
  // Only a weak reference is held. Once the stream and its callback are gone, an action still in a
  // table, or a press already in flight, does nothing.
  return [callback, type] {
    if (const auto live = callback.lock()) (*live)(type);
  };
}

// There is one entry per name, made on first use. Its actions are keyed by stream id, so each
// stream removes exactly its own two entries.
void addTo(std::vector<NamedStreams>& table, const Name& name, const QUuid& id, Action action) {
  auto entry = std::ranges::find(table, name, &NamedStreams::name);
  if (entry == table.end()) entry = table.insert(table.end(), {name, {}});
  entry->actions.emplace(id, std::move(action));
}

// A name left without streams leaves the table, so its shortcut no longer counts
// as in use.
void removeFrom(std::vector<NamedStreams>& table, const Name& name, const QUuid& id) {
  const auto entry = std::ranges::find(table, name, &NamedStreams::name);
  if (entry == table.end()) return;
  entry->actions.erase(id);
  if (entry->actions.empty()) table.erase(entry);
}

void addStreamHandlers(const Name& name, const QUuid& id, const WeakCallback& callback) {
  ModuleState& state = moduleState();
  addTo(state.keyDownStreamHandlers, name, id, yielding(callback, EventType::keyDown));
  addTo(state.keyUpStreamHandlers, name, id, yielding(callback, EventType::keyUp));
  // A name with no readable stored shortcut joins the tables but registers nothing.
  if (const auto shortcut = getShortcut(name)) registerIfNeeded(*shortcut);
}

void removeStreamHandlers(const Name& name, const QUuid& id) {
  ModuleState& state = moduleState();
  removeFrom(state.keyDownStreamHandlers, name, id);
  removeFrom(state.keyUpStreamHandlers, name, id);
  // This runs after the entries are removed, so this stream no longer counts as a user of the
  // shortcut.
  if (const auto shortcut = getShortcut(name)) releaseShortcut(*shortcut);
}

}  // namespace

EventStream::EventStream(Name name, Callback callback)
    : name_(std::move(name)),
      id_(QUuid::createUuid()),
      callback_(std::make_shared<const Callback>(std::move(callback))) {
  // Copies are captured, not this: the stream may be destroyed before the step runs. Its removal
  // step is queued after this one, so the removal still finds the entries.
  queue([name = name_, id = id_, callback = WeakCallback(callback_)] {
    addStreamHandlers(name, id, callback);
  });
}

EventStream::~EventStream() {
  queue([name = name_, id = id_] { removeStreamHandlers(name, id); });
}

std::unique_ptr<EventStream> events(const Name& name, EventStream::Callback yield) {
  return std::make_unique<EventStream>(name, std::move(yield));
}

std::unique_ptr<EventStream> events(EventType type, const Name& name, EventStream::Callback yield) {
  // A one-type stream still joins both tables; events of the other type are dropped here.
  return events(name, [type, yield = std::move(yield)](EventType event) {
    if (event == type) yield(event);
  });
}

}  // namespace GlobalShortcuts
