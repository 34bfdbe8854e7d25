// SPDX-License-Identifier: GPL-3.0-or-later
// What the drag watcher needs to know of the X server.
//
// start(changed) reports every new owner of the drag selection (XdndSelection)
// other than None, on the GUI thread, until stop(). A change tells whether the new
// owner is one of this program's own windows and the owner's advertised type list
// (XdndTypeList), or no list when it advertises none. changeCount() counts the
// owner changes seen so far. leftButtonHeld() asks the server whether the first
// mouse button is down right now. ownerTypes() reads the present owner's type list
// now (no list when there is no owner or it advertises none). ownerTargets() asks
// the present owner to convert the selection to TARGETS (the types it offers),
// and ownerUriList() to convert it to "text/uri-list": nothing when there is no
// owner or it does not answer in time; both wait for the owner, briefly. GUI
// thread only.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace velquin {

struct DragSelectionChange {
  bool ownWindow = false;
  std::optional<QStringList> types;
};

class DragEventSource {
 public:
  using Changed = std::function<void(const DragSelectionChange&)>;

  virtual ~DragEventSource() = default;
  virtual void start(Changed changed) = 0;
  virtual void stop() = 0;
  virtual std::int64_t changeCount() const = 0;
  virtual bool leftButtonHeld() const = 0;
  virtual std::optional<QStringList> ownerTypes() const = 0;
  virtual std::optional<QStringList> ownerTargets() const = 0;
  virtual std::optional<QByteArray> ownerUriList() const = 0;
};

}  // namespace velquin
