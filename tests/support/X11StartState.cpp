// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/X11StartState.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace velquin::test {
namespace {

// How long restoreX11StartState waits for earlier windows to unmap before it reports them. The
// tree is re-read every pollInterval.
constexpr std::chrono::seconds leftoverWindowTimeout{60};
constexpr std::chrono::milliseconds pollInterval{50};

// Closes the connection on every return path of restoreX11StartState.
struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb replies are malloc'd blocks that the caller frees. A null reply gives an empty pointer, and
// each caller checks for that.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
  return {reply, &std::free};
}

// Releases every key the server holds down: a test that ended (or failed) between
// an injected press and its release leaves the key pressed for the next one.
void releaseKeys(xcb_connection_t* connection) {
  const auto keymap = owned(xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
  if (!keymap) return;
  // The keymap is a 256-bit vector, one bit per keycode. Keycode k is bit k % 8 of byte k / 8; for
  // example, keycode 38 is bit 6 of byte 4. Keycodes start at 8, the lowest X allows.
  for (int keycode = 8; keycode < 256; ++keycode) {
    if (keymap->keys[keycode / 8] & (1u << (keycode % 8))) {
      xcb_test_fake_input(connection, XCB_KEY_RELEASE, static_cast<uint8_t>(keycode), XCB_CURRENT_TIME,
                          XCB_NONE, 0, 0, 0);
    }
  }
}

// Releases the pointer buttons held down and parks the pointer where no test
// window lies: the bottom-left corner.
void releaseButtonsAndParkPointer(xcb_connection_t* connection, xcb_screen_t* screen) {
  const auto pointer = owned(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr));
  if (pointer) {
    for (uint8_t button = 1; button <= 5; ++button) {
      // The pointer mask has Button1's bit first, so button n is that bit shifted by n − 1.
      if (pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1))) {
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      }
    }
  }
  // Naming the root window makes the motion absolute, to x 0 and y height − 1. On a
  // 1080-pixel-high screen that is y 1079.
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, 0,
                      static_cast<int16_t>(screen->height_in_pixels - 1), 0);
}

// The mapped top-level windows: on a server without a window manager, windows of
// programs that have not ended yet.
std::vector<xcb_window_t> mappedWindows(xcb_connection_t* connection, xcb_window_t root) {
  std::vector<xcb_window_t> mapped;
  const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
  if (!tree) return mapped;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every attributes request is sent before any reply is read, so the queries cost one round trip
  // instead of one per window.
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(connection, children[i]));
  for (int i = 0; i < count; ++i) {
    const auto attributes = owned(xcb_get_window_attributes_reply(connection, cookies[i], nullptr));
    // A window that disappeared in between yields no reply and is skipped. Viewable and unviewable
    // windows both count as mapped.
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) mapped.push_back(children[i]);
  }
  return mapped;
}

std::string hex(xcb_window_t window) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", window);
  return text;
}

// GoogleTest runs SetUp once before the test program's tests, and the failed assertion reports the
// problem text.
class X11StartStateEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string problem = restoreX11StartState();
    ASSERT_TRUE(problem.empty()) << problem;
  }
};

// Registration happens during static initialization. GoogleTest takes ownership of the environment
// object.
[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new X11StartStateEnvironment);

}  // namespace

// Returns an empty string on success or when no DISPLAY is set, and a description otherwise.
// Windows are waited for first; keys, buttons, pointer and focus are reset only once none remain.
std::string restoreX11StartState() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return {};
  // A null display name makes xcb use DISPLAY. Only the first screen is examined below.
  Connection connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get())) return "cannot connect to the X server " + std::string(display);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;

  const auto end = std::chrono::steady_clock::now() + leftoverWindowTimeout;
  std::vector<xcb_window_t> leftover = mappedWindows(connection.get(), screen->root);
  while (!leftover.empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(pollInterval);
    leftover = mappedWindows(connection.get(), screen->root);
  }
  if (!leftover.empty()) {
    std::string names;
    for (const xcb_window_t window : leftover) names += " " + hex(window);
    return "windows of an earlier test are still mapped:" + names;
  }

  releaseKeys(connection.get());
  releaseButtonsAndParkPointer(connection.get(), screen);
  // With PointerRoot, keyboard focus follows the pointer, which now rests over the root window.
  xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT, screen->root, XCB_CURRENT_TIME);
  // A round trip: the server has carried out every request above when it answers.
  const auto focus =
      owned(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
  // A reply proves the server has processed the requests above. The fake inputs themselves return
  // nothing to wait on.
  if (!focus) return "the X server did not answer";
  return {};
}

}  // namespace velquin::test
