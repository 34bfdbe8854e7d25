// SPDX-License-Identifier: GPL-3.0-or-later
// The KeyGrabber of a real X server: its own xcb connection to $DISPLAY, read on
// the GUI thread through a socket notifier. At start it turns on XKB detectable
// auto-repeat (a held key gives presses only, one release at the end), listens
// for keyboard and mapping changes and for switches of the keyboard group (a
// layout toggle inside one keymap), and reads Num Lock's modifier bit from the
// modifier mapping. Virtual key codes become X keycodes through KeyCodeMap when
// the server's keycodes are evdev's, else through the key's US keysym.
//
// The grabs of swallowed forms are held by a FormAnswerer, started at the first
// one, so that no press of another program waits on this one.
//
// Every grab is checked: the answer is the server's error code, never a later
// asynchronous error. Without a display (or when the connection fails) the
// grabber stays disconnected and refuses everything. GUI thread only.
#pragma once

#include <QObject>

#include <memory>

#include "GlobalShortcuts/KeyGrabber.h"

#include <xcb/xcb.h>

struct _XCBKeySymbols;

class QSocketNotifier;

namespace GlobalShortcuts {

class FormAnswerer;

class XcbKeyGrabber : public QObject, public KeyGrabber {
  Q_OBJECT

 public:
  // Connects to `display` (nullptr: $DISPLAY).
  explicit XcbKeyGrabber(const char* display = nullptr);
  ~XcbKeyGrabber() override;

  bool connected() const override;
  std::optional<std::uint8_t> keycode(std::int64_t keyCode) const override;
  std::uint16_t numLockMask() const override { return numLockMask_; }
  int grab(std::uint8_t keycode, std::uint16_t modifiers) override;
  void ungrab(std::uint8_t keycode, std::uint16_t modifiers) override;
  int grabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) override;
  void ungrabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) override;
  void setHandlers(Handlers handlers) override;

  // The connection, for readers of the server's keymap; nullptr when disconnected.
  xcb_connection_t* connection() const;

 signals:
  // The keyboard mapping changed (after the grabber has re-read it, before the
  // keymapChanged handler runs).
  void keymapChanged();
  // The effective keyboard group became `group`.
  void groupChanged(unsigned group);

 private:
  void readKeyboard();
  void readEvents();
  void dispatch(const xcb_generic_event_t* event);
  void scheduleRead();
  int grabKey(std::uint8_t keycode, std::uint16_t modifiers, std::uint8_t keyboardMode);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t xkbFirstEvent_ = 0;
  bool evdevKeycodes_ = true;
  std::uint16_t numLockMask_ = 0;
  _XCBKeySymbols* symbols_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<FormAnswerer> forms_;
  Handlers handlers_;
  bool readScheduled_ = false;
};

}  // namespace GlobalShortcuts
