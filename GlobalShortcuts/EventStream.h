// SPDX-License-Identifier: GPL-3.0-or-later
// One subscriber to the presses and releases of a name, made by events(). While
// it lives, each press or release of the name's stored shortcut is handed to its
// callback after the name's actions. Joining the name's tables and leaving them
// both go through the event queue: a press dispatched before the joining has run
// is not delivered, and none is delivered once the stream is destroyed. When the
// last stream or action of a name goes, the shortcut is taken back unless another
// name still uses it. GUI thread only.
#pragma once

#include <QUuid>

#include <functional>
#include <memory>

#include "GlobalShortcuts/GlobalShortcuts.h"

namespace GlobalShortcuts {

class EventStream {
 public:
  using Callback = std::function<void(EventType)>;

  EventStream(Name name, Callback callback);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  const QUuid& id() const { return id_; }
  const Name& name() const { return name_; }

 private:
  Name name_;
  QUuid id_;
  std::shared_ptr<const Callback> callback_;
};

// A stream of every press and release of `name`.
std::unique_ptr<EventStream> events(const Name& name, EventStream::Callback yield);
// A stream of the presses (keyDown) or the releases (keyUp) of `name` only.
std::unique_ptr<EventStream> events(EventType type, const Name& name, EventStream::Callback yield);

}  // namespace GlobalShortcuts
