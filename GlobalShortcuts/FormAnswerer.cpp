// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/FormAnswerer.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
// The XKB protocol header names a structure member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace GlobalShortcuts {

// One message either way; the socket keeps their boundaries.
struct FormAnswerer::Message {
  enum class Kind : std::uint8_t { grab, ungrab, status, press, release };
  // kind defaults to status, so the child's grab reply needs only its status filled in.
  Kind kind = Kind::status;
  std::uint8_t keycode = 0;
  // For grab and ungrab, this is the modifier state the server grab is made with.
  std::uint16_t variant = 0;  // a press: the state it is reported with
  std::uint16_t modifiers = 0;
  std::int32_t status = 0;
  ModifierKeys modifierKeys{};  // with a grab
};

namespace {

// Shift, Control, Mod1 and Mod4: the modifiers a shortcut can hold.
constexpr std::uint16_t shortcutModifiers = 0x1 | 0x4 | 0x8 | 0x40;
// runChild moves the child's socket onto this descriptor, the first one after stdin, stdout and
// stderr.
constexpr int childSocket = 3;

using Message = FormAnswerer::Message;

bool sendMessage(int socket, const Message& message) {
  // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. With SOCK_SEQPACKET, only a
  // full message counts as sent.
  return ::send(socket, &message, sizeof message, MSG_NOSIGNAL) == sizeof message;
}

// The child's side: its X connection, the forms it holds, the keys it keeps.
class Answerer {
 public:
  Answerer(xcb_connection_t* connection, int screenNumber) : connection_(connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    // This enables XKB on the child's connection. The reply is freed unread.
    std::free(xcb_xkb_use_extension_reply(
        connection_, xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    // With detectable auto-repeat, a held key repeats as presses with no releases in between, so
    // the single release ends a kept key.
    constexpr std::uint32_t autoRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection_,
        xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD, autoRepeat, autoRepeat, 0, 0, 0),
        nullptr));
  }

  [[noreturn]] void run() {
    pollfd fds[2] = {{childSocket, POLLIN, 0}, {xcb_get_file_descriptor(connection_), POLLIN, 0}};
    while (true) {
      // Events xcb has already buffered would not wake poll(), so they are drained first.
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handle(event);
        std::free(event);
      }
      if (xcb_connection_has_error(connection_)) _exit(1);
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) _exit(1);
      if (fds[0].revents != 0) {
        Message message;
        const ssize_t length = ::recv(childSocket, &message, sizeof message, 0);
        // A short or empty read means the program's end closed. The child exits, and its closed X
        // connection releases its grabs.
        if (length != sizeof message) _exit(0);
        serve(message);
      }
    }
  }

 private:
  void serve(const Message& message) {
    if (message.kind == Message::Kind::grab) {
      modifierKeys_ = message.modifierKeys;
      // The keyboard mode is synchronous, so after each caught press the server freezes the
      // keyboard until handle() calls xcb_allow_events. Each grab replaces the modifier-key table.
      xcb_generic_error_t* error = xcb_request_check(
          connection_, xcb_grab_key_checked(connection_, 0, root_, message.variant, message.keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
      Message reply;
      reply.status = error ? error->error_code : 0;
      std::free(error);
      // Only a successful grab is recorded. One (keycode, variant) can appear several times, once
      // per hot-key modifier set.
      if (reply.status == 0) forms_.push_back({message.keycode, message.variant, message.modifiers});
      // This reply is the only status message; grab() in the program blocks until it arrives.
      sendMessage(childSocket, reply);
    } else if (message.kind == Message::Kind::ungrab) {
      std::erase_if(forms_, [&](const GrabbedForm& form) {
        return form.keycode == message.keycode && form.variant == message.variant &&
               form.modifiers == message.modifiers;
      });
      const bool stillNeeded = std::any_of(forms_.begin(), forms_.end(), [&](const GrabbedForm& form) {
        return form.keycode == message.keycode && form.variant == message.variant;
      });
      // The server grab stays while another recorded form still uses the same keycode and variant.
      if (!stillNeeded) xcb_ungrab_key(connection_, message.keycode, root_, message.variant);
      xcb_flush(connection_);
    }
  }

  void handle(const xcb_generic_event_t* event) {
    // The top bit marks an event sent by another client; masking it keeps such events in the
    // count.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    Message report;
    report.keycode = key->detail;
    if (type == XCB_KEY_RELEASE) {
      // Releases of keys that were not kept belong to presses that went to the focused window, so
      // they are not reported.
      if (!kept_[key->detail]) return;
      kept_[key->detail] = false;
      report.kind = Message::Kind::release;
      sendMessage(childSocket, report);
      return;
    }
    // A key kept earlier and repeating while held: the grab is active, nothing waits.
    if (kept_[key->detail]) {
      report.kind = Message::Kind::press;
      // A repeat is reported with the state of the press that kept the key.
      report.variant = keptState_[key->detail];
      sendMessage(childSocket, report);
      return;
    }
    const std::optional<std::uint16_t> state =
        keptPressState(forms_, key->detail, key->state, pressedKeys(), modifierKeys_);
    // Every caught press must be answered, or the keyboard stays frozen. ASYNC keeps the press for
    // the hot key; REPLAY sends it on to the focused window as if never grabbed.
    xcb_allow_events(connection_, state ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD,
                     XCB_CURRENT_TIME);
    // The flush lets the server unfreeze at once, without waiting for a later request.
    xcb_flush(connection_);
    if (!state) return;
    kept_[key->detail] = true;
    keptState_[key->detail] = *state;
    report.kind = Message::Kind::press;
    report.variant = *state;
    sendMessage(childSocket, report);
  }

  // The keycodes down, as the server sees them while it holds the keyboard.
  std::vector<std::uint32_t> pressedKeys() {
    std::vector<std::uint32_t> keys;
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
    // If the query fails, the list is empty and the press is judged by its core state alone.
    if (!keymap) return keys;
    for (std::uint32_t keycode = 0; keycode < 256; ++keycode) {
      // Each keycode is one bit, eight to a byte. For example, keycode 10 is bit 2 of byte 1.
      if (keymap->keys[keycode / 8] & (1u << (keycode % 8))) keys.push_back(keycode);
    }
    std::free(keymap);
    return keys;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  std::vector<GrabbedForm> forms_;
  FormAnswerer::ModifierKeys modifierKeys_{};
  std::array<bool, 256> kept_{};
  std::array<std::uint16_t, 256> keptState_{};
};

// The child after the fork: only its socket stays open, on descriptor 3, and
// nothing of the parent's runs again (it ends with _exit).
[[noreturn]] void runChild(int socket, pid_t parent, const char* display) {
  // The child is killed when the parent dies. The getppid() check covers a parent that died before
  // prctl ran.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
  }
  if (socket != childSocket && dup2(socket, childSocket) < 0) _exit(1);
  // Every inherited descriptor above the socket is closed, the program's X connections among them.
  close_range(childSocket + 1, ~0U, 0);
  int screenNumber = 0;
  // A null display makes xcb use $DISPLAY. The screen number comes back through the second
  // argument.
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection)) _exit(1);
  Answerer(connection, screenNumber).run();
}

}  // namespace

std::optional<std::uint16_t> keptPressState(std::span<const GrabbedForm> forms,
                                            std::uint8_t keycode, std::uint16_t state,
                                            std::span<const std::uint32_t> down,
                                            const std::array<std::uint16_t, 256>& modifierKeys) {
  // held adds the modifiers of the keys actually down to the state the press shows.
  std::uint16_t held = state;
  for (const std::uint32_t key : down) {
    if (key < modifierKeys.size()) held |= modifierKeys[key];
  }
  // The low byte of a core state holds the modifier and lock bits that grabs are made with; higher
  // bits are pointer buttons.
  const std::uint16_t grabbedState = state & 0xFF;
  for (const GrabbedForm& form : forms) {
    // Example: a form {keycode K, variant 0x10 (Mod2), modifiers 0x4}. A press of K with state
    // 0x10 while a key mapped to 0x4 is down gives held & mask = 0x4, a match, so the press is
    // reported with 0x4 | 0x10 = 0x14.
    if (form.keycode == keycode && form.variant == grabbedState &&
        (held & shortcutModifiers) == form.modifiers)
      return static_cast<std::uint16_t>(form.modifiers | (grabbedState & ~shortcutModifiers));
  }
  return std::nullopt;
}

FormAnswerer::FormAnswerer(std::string display, OnKey onPress, OnKey onRelease)
    : display_(std::move(display)), onPress_(std::move(onPress)), onRelease_(std::move(onRelease)) {}

FormAnswerer::~FormAnswerer() {
  // The notifier goes before its descriptor closes. Closing the socket makes the child's recv()
  // fail, so it exits, and waitpid() then reaps it.
  notifier_.reset();
  if (socket_ >= 0) ::close(socket_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

bool FormAnswerer::startChild() {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  const pid_t parent = getpid();
  // An empty display string becomes null, which xcb reads as $DISPLAY.
  const char* display = display_.empty() ? nullptr : display_.c_str();
  const pid_t child = fork();
  if (child == 0) runChild(sockets[1], parent, display);
  ::close(sockets[1]);
  if (child < 0) {
    ::close(sockets[0]);
    return false;
  }
  child_ = child;
  socket_ = sockets[0];
  // Reports are read on the GUI thread whenever the socket becomes readable.
  notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &FormAnswerer::readReports);
  return true;
}

int FormAnswerer::grab(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers,
                       const ModifierKeys& modifierKeys) {
  // The child is forked lazily at the first grab. If that fails, -1 is returned and nothing is
  // grabbed.
  if (socket_ < 0 && !startChild()) return -1;
  Message request;
  request.kind = Message::Kind::grab;
  request.keycode = keycode;
  request.variant = variant;
  request.modifiers = modifiers;
  request.modifierKeys = modifierKeys;
  if (!sendMessage(socket_, request)) return -1;
  // Reports that come before the answer are handed on after this call.
  while (true) {
    Message message;
    if (::recv(socket_, &message, sizeof message, 0) != sizeof message) return -1;
    if (message.kind == Message::Kind::status) return message.status;
    // Queued reports run after grab() returns, never inside it, and keep their order.
    QMetaObject::invokeMethod(this, [this, message] { report(message); }, Qt::QueuedConnection);
  }
}

void FormAnswerer::ungrab(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) {
  // Without a child, nothing was ever grabbed.
  if (socket_ < 0) return;
  Message request;
  request.kind = Message::Kind::ungrab;
  request.keycode = keycode;
  request.variant = variant;
  request.modifiers = modifiers;
  // No reply is awaited, so the program never blocks on an ungrab.
  sendMessage(socket_, request);
}

void FormAnswerer::readReports() {
  while (true) {
    Message message;
    // Non-blocking reads drain every waiting report and return once none is left.
    const ssize_t length = ::recv(socket_, &message, sizeof message, MSG_DONTWAIT);
    if (length == sizeof message) {
      report(message);
      continue;
    }
    // The child is gone: nothing more will come.
    if (length == 0) notifier_->setEnabled(false);
    return;
  }
}

void FormAnswerer::report(const Message& message) {
  if (message.kind == Message::Kind::press && onPress_) onPress_(message.keycode, message.variant);
  // Releases carry no state; the callback receives 0.
  if (message.kind == Message::Kind::release && onRelease_) onRelease_(message.keycode, 0);
}

}  // namespace GlobalShortcuts
