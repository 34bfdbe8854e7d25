// SPDX-License-Identifier: GPL-3.0-or-later
// edge-probe X Y W: reads the screen row at y = Y from x = X, W pixels wide, from
// the root window of $DISPLAY (xcb_get_image) every 30 ms for 1 s, and prints one
// line per sample: the x (root coordinates) of the leftmost black pixel, or -1 when
// the row holds none. Exit 1 on a bad argument or without a display.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <optional>
#include <thread>

#include "tests/tools/support/RootWindow.h"

namespace {

bool parse(const char* text, long minimum, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= minimum && value <= 32767;
}

// Pixels of a 24- or 32-bit ZPixmap row: B, G, R, pad.
long leftmostBlack(const std::uint8_t* data, int length, long x, long width) {
  for (long i = 0; i < width && (i + 1) * 4 <= length; ++i) {
    const std::uint8_t* pixel = data + i * 4;
    if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) return x + i;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  long x = 0, y = 0, width = 0;
  if (argc != 4 || !parse(argv[1], 0, x) || !parse(argv[2], 0, y) || !parse(argv[3], 1, width)) {
    std::fputs("usage: edge-probe X Y W\n", stderr);
    return 1;
  }
  const std::optional<velquin::test::RootWindow> display = velquin::test::openRootWindow("edge-probe");
  if (!display) return 1;
  xcb_connection_t* connection = display->connection;
  const xcb_window_t root = display->root;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (int sample = 0; sample <= 33; ++sample) {
    xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width), 1, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
      std::fputs("edge-probe: the row is not on the screen\n", stderr);
      xcb_disconnect(connection);
      return 1;
    }
    std::printf("%ld\n", leftmostBlack(xcb_get_image_data(reply.get()),
                                       xcb_get_image_data_length(reply.get()), x, width));
    std::fflush(stdout);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(30 * (sample + 1)));
  }
  xcb_disconnect(connection);
  return 0;
}
