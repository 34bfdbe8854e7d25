// SPDX-License-Identifier: GPL-3.0-or-later
// The X server as the hot-key layer needs it: passive key grabs on the root window
// and the key events they deliver. grab() asks for one exact (keycode, modifier
// state) pair and answers 0 or the X error code (BadAccess 10: another client
// holds it); ungrab() takes one back. keycode() maps a virtual key code to the
// server's keycode, none when the key has none; numLockMask() is the modifier bit
// Num Lock sets on this server (0 when no modifier carries it).
//
// The grabber reports grabbed key presses and releases, and every change of the
// keyboard mapping, through the handlers given with setHandlers(). A key press
// that repeats while the key is held arrives as further presses without releases
// between them. A grabber without a server answers false to connected(), maps no
// key and refuses every grab. GUI thread only.
//
// grabForm() grabs (keycode, variant) for a hot key with `modifiers` whose press
// can show the variant instead (a swallowed form, HotKeyLayer.h). The grabber
// answers each press it catches itself, never waiting on this program's GUI
// thread: a press made while the modifier keys down make up `modifiers` is kept
// and reported through keyPress with `modifiers` and the press's locks (its
// release through keyRelease); any other goes on to the window with the focus as
// if never grabbed. ungrabForm() takes one such grab back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace GlobalShortcuts {

class KeyGrabber {
 public:
  struct Handlers {
    std::function<void(std::uint8_t keycode, std::uint16_t state)> keyPress;
    std::function<void(std::uint8_t keycode, std::uint16_t state)> keyRelease;
    std::function<void()> keymapChanged;
  };

  static constexpr int badAccess = 10;

  virtual ~KeyGrabber() = default;

  virtual bool connected() const = 0;
  virtual std::optional<std::uint8_t> keycode(std::int64_t keyCode) const = 0;
  virtual std::uint16_t numLockMask() const = 0;
  virtual int grab(std::uint8_t keycode, std::uint16_t modifiers) = 0;
  virtual void ungrab(std::uint8_t keycode, std::uint16_t modifiers) = 0;
  virtual int grabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) = 0;
  virtual void ungrabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) = 0;
  virtual void setHandlers(Handlers handlers) = 0;
};

}  // namespace GlobalShortcuts
