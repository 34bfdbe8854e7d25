// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/KeyboardFocusLoan.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace velquin {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// Whether `window` is still a window of the server (the pointer root and "none"
// are not windows).
bool exists(xcb_connection_t* connection, xcb_window_t window) {
  if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
      &std::free);
  return reply != nullptr;
}

}  // namespace

void KeyboardFocusLoan::take(QWindow& window) {
  xcb_connection_t* connection = qtConnection();
  if (connection == nullptr) return;
  if (!previous_) {
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    previous_ = focus != nullptr ? focus->focus : static_cast<std::uint32_t>(XCB_INPUT_FOCUS_POINTER_ROOT);
  }
  window_ = &window;
  window.setFlag(Qt::WindowDoesNotAcceptFocus, false);
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window.winId()),
                      XCB_CURRENT_TIME);
  xcb_flush(connection);
}

void KeyboardFocusLoan::giveBack() {
  if (!previous_) return;
  const xcb_window_t previous = *previous_;
  previous_.reset();
  if (window_ != nullptr) window_->setFlag(Qt::WindowDoesNotAcceptFocus, true);
  xcb_connection_t* connection = qtConnection();
  if (connection == nullptr) return;
  if (exists(connection, previous)) {
    // The window may vanish between the check and the request: a checked request
    // tells, and the focus then goes to the pointer root instead.
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT, previous,
                                                                  XCB_CURRENT_TIME)),
        &std::free);
    if (error == nullptr) return;
  }
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  xcb_flush(connection);
}

}  // namespace velquin
