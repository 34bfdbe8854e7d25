// SPDX-License-Identifier: GPL-3.0-or-later
// The root window of $DISPLAY's default screen, for the test tools that read the
// screen. openRootWindow() connects; on failure it prints "TOOL: cannot open the
// display" to standard error and gives nothing. The caller disconnects.
#pragma once

#include <xcb/xcb.h>

#include <cstdio>
#include <optional>

namespace velquin::test {

struct RootWindow {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
};

inline std::optional<RootWindow> openRootWindow(const char* tool) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  xcb_screen_iterator_t screens{};
  if (!xcb_connection_has_error(connection)) {
    screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  }
  if (xcb_connection_has_error(connection) || screens.rem == 0) {
    std::fprintf(stderr, "%s: cannot open the display\n", tool);
    xcb_disconnect(connection);
    return std::nullopt;
  }
  return RootWindow{connection, screens.data->root};
}

}  // namespace velquin::test
