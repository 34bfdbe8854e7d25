// SPDX-License-Identifier: GPL-3.0-or-later
// grab-holder [--no-locks] KEYCODE MODS: grabs X keycode KEYCODE with the modifier
// state MODS on the root window, as another program holding a shortcut would:
// with every lock variant (Caps Lock, Num Lock as Mod2, both), or with MODS alone
// under --no-locks. Prints "HOLDING" once every grab is in place, or
// "REFUSED <error code>" and exits 1, then holds until killed or until its
// standard input closes.
// grab-holder --keyboard: tries to grab the whole keyboard, as a second program
// would, prints "KEYBOARD <grab status>" (0: granted, 1: another client holds
// it) and exits at once, which lets the grab go.
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A connection to $DISPLAY and its screen's root window; exits with 1 without one.
xcb_connection_t* connectToRoot(xcb_window_t& root) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "grab-holder: no X display\n");
    std::exit(1);
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  root = screens.data->root;
  return connection;
}

int grabKeyboard() {
  xcb_window_t root = 0;
  xcb_connection_t* connection = connectToRoot(root);
  xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
      connection,
      xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                        XCB_GRAB_MODE_ASYNC),
      nullptr);
  std::printf("KEYBOARD %d\n", reply ? reply->status : -1);
  std::fflush(stdout);
  std::free(reply);
  xcb_disconnect(connection);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--keyboard") == 0) return grabKeyboard();
  bool noLocks = false;
  std::vector<const char*> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-locks") == 0) {
      noLocks = true;
    } else {
      numbers.push_back(argv[i]);
    }
  }
  if (numbers.size() != 2) {
    std::fprintf(stderr, "usage: grab-holder [--no-locks] KEYCODE MODS\n");
    return 2;
  }
  const auto keycode = static_cast<xcb_keycode_t>(std::strtoul(numbers[0], nullptr, 0));
  const auto modifiers = static_cast<std::uint16_t>(std::strtoul(numbers[1], nullptr, 0));

  xcb_window_t root = 0;
  xcb_connection_t* connection = connectToRoot(root);

  constexpr std::uint16_t lock = XCB_MOD_MASK_LOCK, numLock = XCB_MOD_MASK_2;
  std::vector<std::uint16_t> variants{modifiers};
  if (!noLocks) {
    variants.insert(variants.end(), {static_cast<std::uint16_t>(modifiers | lock),
                                     static_cast<std::uint16_t>(modifiers | numLock),
                                     static_cast<std::uint16_t>(modifiers | lock | numLock)});
  }
  for (std::uint16_t variant : variants) {
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, variant, keycode,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
      std::printf("REFUSED %d\n", error->error_code);
      std::fflush(stdout);
      return 1;
    }
  }
  std::printf("HOLDING\n");
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  xcb_disconnect(connection);
  return 0;
}
