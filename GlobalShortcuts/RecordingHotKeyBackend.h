// SPDX-License-Identifier: GPL-3.0-or-later
// A HotKeyBackend without a system behind it, for tests: it records every call,
// keeps a live hot key per successful registration, refuses the combinations it
// was told to refuse, and lets a test press, release and drop hot keys as the
// system would.
#pragma once

#include <QHash>

#include <optional>
#include <vector>

#include "GlobalShortcuts/HotKeyBackend.h"

namespace GlobalShortcuts {

class RecordingHotKeyBackend : public HotKeyBackend {
 public:
  struct Call {
    enum class Kind { register_, unregister, updateEventHandler };
    Kind kind;
    std::optional<Shortcut> shortcut;  // none for updateEventHandler
    friend bool operator==(const Call&, const Call&) = default;
  };

  RegistrationStatus register_(const Shortcut& shortcut, HotKeyCallbacks callbacks) override;
  void unregister(const Shortcut& shortcut) override;
  void updateEventHandler() override;

  // Registrations of `shortcut` fail with `status` until accept().
  void refuse(const Shortcut& shortcut, RegistrationStatus status);
  void accept(const Shortcut& shortcut);

  // Runs the key-down (key-up) callback of the first live hot key for `shortcut`;
  // false when there is none.
  bool press(const Shortcut& shortcut);
  bool release(const Shortcut& shortcut);
  // The system takes the hot key away: it is gone and its onDropped runs.
  void drop(const Shortcut& shortcut, RegistrationStatus status);

  // How many live hot keys hold `shortcut`.
  int liveCount(const Shortcut& shortcut) const;
  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

 private:
  struct HotKey {
    Shortcut shortcut;
    HotKeyCallbacks callbacks;
  };

  HotKey* find(const Shortcut& shortcut);
  bool fire(const Shortcut& shortcut,
            std::function<void(const Shortcut&)> HotKeyCallbacks::*callback);

  std::vector<HotKey> hotKeys_;
  QHash<Shortcut, RegistrationStatus> refused_;
  std::vector<Call> calls_;
};

}  // namespace GlobalShortcuts
