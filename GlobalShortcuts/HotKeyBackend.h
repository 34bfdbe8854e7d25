// SPDX-License-Identifier: GPL-3.0-or-later
// The system-wide hot keys the module asks for. A backend registers one hot key
// per register_() call and answers whether it is live; unregister() takes back
// every hot key with an equal shortcut; updateEventHandler() chooses the mode from
// isEnabled() and isMenuOpen() (live; suspended while a menu of this program is
// open, when key events are watched instead; all off while disabled). A hot key
// the backend loses later (its grab fails when it is taken up again) is reported
// through the onDropped callback given at registration and is gone afterwards.
// Callbacks receive the shortcut the hot key was registered for and run on the
// GUI thread.
#pragma once

#include <functional>

#include "GlobalShortcuts/Shortcut.h"

namespace GlobalShortcuts {

// The outcome of a registration: ok, an X11 error code (BadAccess 10: another
// program holds the combination), or one of the module's own negative codes.
struct RegistrationStatus {
  static constexpr int okCode = 0;
  // The combination has no key on this system (no key code, or Function).
  static constexpr int notGrabbable = -1;
  // No hot-key backend or no display is available.
  static constexpr int unavailable = -2;

  int code = okCode;

  bool ok() const { return code == okCode; }
  friend bool operator==(RegistrationStatus, RegistrationStatus) = default;
};

struct HotKeyCallbacks {
  std::function<void(const Shortcut&)> onKeyDown;
  std::function<void(const Shortcut&)> onKeyUp;
  std::function<void(const Shortcut&, RegistrationStatus)> onDropped;
};

class HotKeyBackend {
 public:
  virtual ~HotKeyBackend() = default;

  virtual RegistrationStatus register_(const Shortcut& shortcut, HotKeyCallbacks callbacks) = 0;
  virtual void unregister(const Shortcut& shortcut) = 0;
  virtual void updateEventHandler() = 0;
};

}  // namespace GlobalShortcuts
