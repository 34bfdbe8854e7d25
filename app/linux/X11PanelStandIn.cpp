// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11PanelStandIn.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>

namespace velquin {
namespace {

// Masking response_type with this clears the top bit that X sets on events delivered through
// SendEvent, so such events match their plain codes too.
constexpr std::uint8_t kEventType = 0x7f;

}  // namespace

// Without a display the constructor stops before creating anything, so window_ stays
// XCB_WINDOW_NONE, isAvailable() is false and no notifier ever calls readEvents.
X11PanelStandIn::X11PanelStandIn(QObject* parent) : QObject(parent) {
  if (!x_.isConnected()) return;
  xcb_connection_t* x = x_.get();
  window_ = xcb_generate_id(x);
  // The values follow the order of the mask bits in the create call: override-redirect 1 keeps the
  // window manager from reparenting or placing the window, and the event mask asks for crossings
  // and button presses on it.
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                         XCB_EVENT_MASK_BUTTON_PRESS};
  // Created 1x1 at 0,0; standAt() gives it its real geometry and input shape before mapping it.
  xcb_create_window(x, 0, window_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  restackCheck_.setSingleShot(true);
  connect(&restackCheck_, &QTimer::timeout, this, [this] {
    // The check's time is recorded before the query, so the next check is spaced from this one
    // even when no raise follows.
    sinceRestackCheck_.start();
    if (coveredByOtherWindow()) raise();
  });
  // Watching the root's children: their maps arrive as MapNotify, their
  // restacking as ConfigureNotify. Selecting
  // substructure notification is open to any number of clients.
  const std::uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_change_window_attributes(x, x_.root(), XCB_CW_EVENT_MASK, rootMask);
  // A false present means the server lacks XFixes; xfixesEvent_ then stays 0 and compositor
  // changes are never reported.
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(x, &xcb_xfixes_id);
  if (xfixes && xfixes->present) {
    // The version query must come before other XFixes requests on this connection; its reply is
    // only freed.
    std::free(xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 5, 0), nullptr));
    // Selection events are numbered from first_event, so readEvents compares against first_event
    // plus XCB_XFIXES_SELECTION_NOTIFY.
    xfixesEvent_ = xfixes->first_event;
    xcb_xfixes_select_selection_input(x, x_.root(), x_.atom("_NET_WM_CM_S0"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  }
  // Flushed so the window and the selections reach the server before the notifier starts waiting
  // on the socket.
  xcb_flush(x);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11PanelStandIn::~X11PanelStandIn() {
  notifier_.reset();
  if (isAvailable()) {
    xcb_destroy_window(x_.get(), window_);
    xcb_flush(x_.get());
  }
}

void X11PanelStandIn::standAt(const std::vector<QRect>& rects) {
  if (!isAvailable() || rects.empty()) {
    release();
    return;
  }
  // Example: rects (10,0,100,30) and (200,0,50,30) give bounds (10,0,240,30); the window covers
  // that box and the input shape below cuts it down to the two rectangles.
  QRect bounds;
  for (const QRect& rect : rects) bounds |= rect;
  xcb_connection_t* x = x_.get();
  // Width and height are kept at 1 or more, as X rejects zero-size windows; the ABOVE stack mode
  // makes every standAt also raise.
  const std::uint32_t geometry[] = {static_cast<std::uint32_t>(bounds.x()), static_cast<std::uint32_t>(bounds.y()),
                                    static_cast<std::uint32_t>(std::max(1, bounds.width())),
                                    static_cast<std::uint32_t>(std::max(1, bounds.height())),
                                    XCB_STACK_MODE_ABOVE};
  xcb_configure_window(x, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                       geometry);
  // Shape rectangles are relative to the window's origin, so each is shifted by the bounds'
  // top-left; in the example they become (0,0,100,30) and (190,0,50,30).
  std::vector<xcb_rectangle_t> local;
  for (const QRect& rect : rects) {
    local.push_back({static_cast<std::int16_t>(rect.x() - bounds.x()), static_cast<std::int16_t>(rect.y() - bounds.y()),
                     static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
  }
  // SO_SET replaces the whole previous input shape, so a later standAt with fewer rects drops the
  // old ones.
  xcb_shape_rectangles(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0,
                       static_cast<std::uint32_t>(local.size()), local.data());
  xcb_map_window(x, window_);
  xcb_flush(x);
  standing_ = true;
}

void X11PanelStandIn::release() {
  // A repeated release, or one when never standing, does nothing.
  if (!standing_) return;
  // Cleared first, so raise() and coveredByOtherWindow() leave the unmapped window out from now
  // on.
  standing_ = false;
  xcb_unmap_window(x_.get(), window_);
  xcb_flush(x_.get());
  // Crossings the server reported before the unmap are dropped with it.
  readEvents();
}

// Only the id is kept; the next raise() lifts it and coveredByOtherWindow() checks it, and
// XCB_WINDOW_NONE turns both off.
void X11PanelStandIn::keepAbove(xcb_window_t window) { kept_ = window; }

void X11PanelStandIn::raise() {
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  if (kept_ != XCB_WINDOW_NONE) xcb_configure_window(x_.get(), kept_, XCB_CONFIG_WINDOW_STACK_MODE, above);
  if (standing_) xcb_configure_window(x_.get(), window_, XCB_CONFIG_WINDOW_STACK_MODE, above);
  xcb_flush(x_.get());
}

// A pending check covers this restack too, so more ConfigureNotify events before it fires add no
// work.
void X11PanelStandIn::checkRestackSoon() {
  if (restackCheck_.isActive()) return;
  // Example: with restackCheckMs 250 and the last check 100 ms ago, the timer waits 150 ms; after
  // 300 ms, or when no check ever ran, it waits 0.
  const qint64 since = sinceRestackCheck_.isValid() ? sinceRestackCheck_.elapsed() : restackCheckMs;
  restackCheck_.start(static_cast<int>(std::max<qint64>(0, restackCheckMs - since)));
}

bool X11PanelStandIn::coveredByOtherWindow() const {
  xcb_connection_t* x = x_.get();
  bool keptShown = false;
  if (kept_ != XCB_WINDOW_NONE) {
    xcb_get_window_attributes_reply_t* kept =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kept_), nullptr);
    // An unmapped kept window is not counted as ours below, so windows above it cannot make a
    // raise.
    keptShown = kept && kept->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(kept);
  }
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, x_.root()), nullptr);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree);  // bottom to top
  const int count = xcb_query_tree_children_length(tree);
  // Staying at count means none of ours is in the tree; the loop below then asks nothing and the
  // answer is false.
  int lowestOurs = count;
  for (int i = 0; i < count && lowestOurs == count; ++i) {
    if ((keptShown && children[i] == kept_) || (standing_ && children[i] == window_)) lowestOurs = i;
  }
  std::vector<xcb_get_window_attributes_cookie_t> asks;
  // All requests go out before any reply is read, so together they cost about one round trip.
  for (int i = lowestOurs + 1; i < count; ++i) {
    if (children[i] != window_ && children[i] != kept_ && !isQtConnectionWindow(children[i]))
      asks.push_back(xcb_get_window_attributes(x, children[i]));
  }
  std::free(tree);
  bool covered = false;
  for (const xcb_get_window_attributes_cookie_t ask : asks) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(x, ask, nullptr);
    // Override-redirect windows and unmapped ones never count as covering.
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
      covered = true;
    std::free(attributes);
  }
  return covered;
}

// The event window equal to the root means a direct child of the root, reported through the root's
// substructure mask.
bool X11PanelStandIn::othersOrdinaryTopLevel(xcb_window_t parent, xcb_window_t window,
                                             bool overrideRedirect) const {
  return parent == x_.root() && !overrideRedirect && window != window_ && !isQtConnectionWindow(window);
}

void X11PanelStandIn::readEvents() {
  // The flags gather over the whole batch, so many maps or restacks in one wakeup give at most one
  // raise and one check.
  bool raiseNeeded = false;
  bool restacked = false;
  bool compositorChanged = false;
  std::vector<std::function<void()>> calls;
  while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
    // Tested apart from the switch because XFixes' event code is known only at run time and cannot
    // be a case label.
    if (xfixesEvent_ != 0 && (event->response_type & kEventType) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
      compositorChanged = true;
    switch (event->response_type & kEventType) {
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        // A map raises at once, while a restack only schedules a look at the stacking order.
        if (othersOrdinaryTopLevel(map->event, map->window, map->override_redirect)) raiseNeeded = true;
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (othersOrdinaryTopLevel(configure->event, configure->window, configure->override_redirect))
          restacked = true;
        break;
      }
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY: {
        const auto* crossing = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        // Enter and leave notifications share one layout, so one cast serves both.
        const bool inside = (event->response_type & kEventType) == XCB_ENTER_NOTIFY;
        // Crossings into or out of a window inside the stand-in do not exist (it has
        // none); grabs and ungrabs are not the pointer moving.
        if (standing_ && crossing->event == window_ && crossing->mode == XCB_NOTIFY_MODE_NORMAL)
          calls.push_back([this, inside] {
            if (onHover) onHover(inside);
          });
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (standing_ && press->event == window_ && press->detail == XCB_BUTTON_INDEX_1)
          calls.push_back([this] {
            if (onPress) onPress();
          });
        break;
      }
      default:
        break;
    }
    std::free(event);
  }
  if (raiseNeeded) raise();
  // After a raise in this batch the panel is on top already, so the restack check is skipped.
  if (restacked && !raiseNeeded) checkRestackSoon();
  if (compositorChanged && onCompositorChange) onCompositorChange();
  // A callback may release or move the stand-in; the events read so far are handled.
  for (const std::function<void()>& call : calls) {
    if (!standing_) break;
    call();
  }
}

}  // namespace velquin
