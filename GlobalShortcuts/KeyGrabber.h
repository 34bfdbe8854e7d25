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
// grabUntilAnswered() grabs like grab(), but a press it catches holds the whole
// keyboard still until answer(): answer(true) hands the press on to the window
// with the focus as if it had never been grabbed, answer(false) keeps it (its
// release comes to this grabber). Answering while nothing is held does nothing.
// While the keyboard is held, pressedKeys() (the keycodes down, as the server
// sees them) still describes the moment of that press.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
  virtual int grabUntilAnswered(std::uint8_t keycode, std::uint16_t modifiers) = 0;
  virtual void answer(bool passOn) = 0;
  virtual std::vector<std::uint32_t> pressedKeys() const = 0;
  virtual void setHandlers(Handlers handlers) = 0;
};

}  // namespace GlobalShortcuts
