// SPDX-License-Identifier: GPL-3.0-or-later
// The module's hot keys as X11 key grabs, over a KeyGrabber. Each registration is
// one hot key with its own id (counting from 1, never reused); a shortcut is
// grabbed on the root window once for each lock state (none, Caps Lock, Num Lock,
// both), so it fires whatever the locks. A registration is refused with -1,
// nothing sent to the server, when its key has no keycode here, when its key is a
// modifier or a layout switch in the keyboard map or the combination as a whole
// switches the layout (Super+Space under grp:win_space_toggle; ModifierKeys.h: a
// layout switch must never fire a shortcut), or when its mask holds Function or a bit
// outside Command, Shift, Option and Control; a grab the server refuses
// (BadAccess 10: another program holds it) takes back the variants already
// grabbed. Either refusal prints "Error registering hotkey <description>: <status>".
//
// A keymap may turn one modifier key into a layout switch while the others are
// held (grp:ctrl_alt_toggle: Ctrl+Alt+K arrives as Ctrl+K, or Alt+K). Each such
// swallowed form of a hot key (swallowedForms) is grabbed too, in every lock
// state, with KeyGrabber::grabForm: the grabber answers its presses without
// waiting on this program; a press is the hot key when the modifier keys held
// down at that moment make up the hot key's modifiers, and otherwise it goes on
// to the window with the focus as if never grabbed (plain Ctrl+K still reaches
// the editor). A swallowed form another program holds is left out without an
// error; the hot key's own form decides the registration.
//
// Three modes, chosen by updateEventHandler() from isEnabled() and isMenuOpen():
//   live       hot keys grabbed; a grabbed press runs onKeyDown once however long
//              the key is held, and the release of that key (whatever modifiers
//              are still down) runs onKeyUp;
//   menu open  grabs released; this program's own key events are watched instead
//              and a match is swallowed before the menu sees it (with Caps Lock or
//              Num Lock on too); while a hot key uses Option, a bare Alt press is
//              kept from the menu, which would otherwise close;
//   disabled   grabs released, nothing watched.
// A registration outside live mode is kept suspended and grabbed when live mode
// returns. A hot key whose grab fails when it is taken up again (or after a
// keyboard change) is dropped, and its onDropped runs.
//
// While isPaused() (a recorder records) a grabbed press runs nothing: it goes to
// the focused widget as a key event, so the recorder sees the combination
// although the grab keeps it from the window.
//
// A keyboard change takes every grab back and grabs again by the new keymap: a
// hot key whose key has become a modifier or a layout switch, or has no keycode
// any more, is dropped.
//
// The layer also answers the recorder's "held by another program" test, by grabbing
// the combination's variants for a moment, and with the same test tells whether a
// refused combination is free now. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "GlobalShortcuts/HotKeyBackend.h"
#include "GlobalShortcuts/KeyGrabber.h"
#include "GlobalShortcuts/ScopedEventMonitor.h"

class QEvent;
class QObject;

namespace GlobalShortcuts {

class HotKeyLayer : public HotKeyBackend {
 public:
  explicit HotKeyLayer(KeyGrabber& grabber);
  ~HotKeyLayer() override;
  HotKeyLayer(const HotKeyLayer&) = delete;
  HotKeyLayer& operator=(const HotKeyLayer&) = delete;

  RegistrationStatus register_(const Shortcut& shortcut, HotKeyCallbacks callbacks) override;
  void unregister(const Shortcut& shortcut) override;
  void updateEventHandler() override;

  struct HotKeyState {
    std::uint64_t id;
    Shortcut shortcut;
    bool grabbed;
    friend bool operator==(const HotKeyState&, const HotKeyState&) = default;
  };
  // The registered hot keys in id order.
  std::vector<HotKeyState> hotKeys() const;

  // Whether another client holds any lock variant of `shortcut`, or the keyboard
  // holds it as its layout switch; this layer's own grabs never count.
  bool isHeldElsewhere(const Shortcut& shortcut);
  // Whether registering `shortcut` would take now: its key has a keycode here, its
  // modifiers can be grabbed, and no other client holds any lock variant.
  bool isFree(const Shortcut& shortcut);

 private:
  struct HotKey;
  enum class Mode { live, menuOpen, disabled };

  static Mode currentMode();
  std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
  bool isGrabbable(const Shortcut& shortcut, std::optional<std::uint8_t> keycode) const;
  RegistrationStatus grab(HotKey& hotKey);
  void grabSwallowedForms(HotKey& hotKey);
  void release(HotKey& hotKey);
  void registerHotKeys();
  void dropAll(std::vector<std::uint64_t> ids, const std::vector<RegistrationStatus>& statuses);
  HotKey* find(std::uint64_t id);

  void keyPressed(std::uint8_t keycode, std::uint16_t state);
  void keyReleased(std::uint8_t keycode);
  void keymapChanged();
  bool handleMenuKeyEvent(QObject* receiver, QEvent* event);
  void pressDown(std::uint64_t id);
  void releaseDown(std::uint8_t keycode);
  static void forwardToRecorder(std::uint8_t keycode, std::uint16_t state);

  KeyGrabber& grabber_;
  std::uint64_t lastId_ = 0;
  std::vector<std::unique_ptr<HotKey>> hotKeys_;
  ScopedEventMonitor menuMonitor_;
};

}  // namespace GlobalShortcuts
