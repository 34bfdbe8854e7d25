// SPDX-License-Identifier: GPL-3.0-or-later
// The grabs of a hot key's swallowed forms (HotKeyLayer.h), held by a process of
// their own. Such a grab holds the whole keyboard still until its press is
// answered, so it must never wait on this program: the answerer is a child
// process, forked at the first grab, with its own X connection, that only reads
// its socket and the server. It answers each caught press at once: the press is
// the hot key's when the modifier keys down at that moment (by the table of
// modifierKeys) make up the hot key's modifiers, and is then kept and reported
// with the hot key's modifiers (and the locks the press showed); any other press
// is handed on to the window with the focus as if never grabbed. The release of
// a kept key is reported too. A stopped or busy program therefore never holds a
// key of another program: its reports wait in the socket.
//
// The child closes every descriptor it inherited except its socket (the
// program's X connections among them), keeps XKB detectable auto-repeat on its
// connection, and ends when the program's end of the socket closes, so a
// program that dies takes its grabs with it. GUI thread only.
#pragma once

#include <QObject>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QSocketNotifier;

namespace GlobalShortcuts {

// A grabbed form: the press (keycode, variant) stands for a hot key with `modifiers`.
struct GrabbedForm {
  std::uint8_t keycode;
  std::uint16_t variant;
  std::uint16_t modifiers;
};

// The answer to a press of `keycode` with core `state` caught by one of `forms`,
// the keys `down` being held: the state to report it with (the hot key's
// modifiers and the press's locks) when it is a hot key's, none when it goes on
// to the focused window. `modifierKeys` holds the shortcut modifiers each X
// keycode sets alone.
std::optional<std::uint16_t> keptPressState(std::span<const GrabbedForm> forms,
                                            std::uint8_t keycode, std::uint16_t state,
                                            std::span<const std::uint32_t> down,
                                            const std::array<std::uint16_t, 256>& modifierKeys);

class FormAnswerer : public QObject {
  Q_OBJECT

 public:
  // The shortcut modifiers each X keycode sets when pressed alone.
  using ModifierKeys = std::array<std::uint16_t, 256>;
  using OnKey = std::function<void(std::uint8_t keycode, std::uint16_t state)>;

  // The child connects to `display` (empty: $DISPLAY) at the first grab.
  FormAnswerer(std::string display, OnKey onPress, OnKey onRelease);
  ~FormAnswerer() override;

  // Grabs (keycode, variant) for a hot key with `modifiers`: 0, or the X error
  // code (BadAccess 10: another client holds it); -1 when no child runs.
  int grab(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers,
           const ModifierKeys& modifierKeys);
  // Takes back the grab for that hot key; the server's grab goes once no hot key
  // needs (keycode, variant).
  void ungrab(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers);

  // One message between the program and the child.
  struct Message;

 private:
  bool startChild();
  void send(const Message& message);
  void readReports();
  void report(const Message& message);

  std::string display_;
  OnKey onPress_;
  OnKey onRelease_;
  int socket_ = -1;
  pid_t child_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace GlobalShortcuts
