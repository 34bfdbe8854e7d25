// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11WindowShape.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velquin::X11WindowShape {
namespace {

// Qt's own X connection, or null when there is no QGuiApplication or the platform is not X11; the
// functions below then return early.
xcb_connection_t* connection() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// Example: with ratio 1.5, the rect (10.2,0,20,8) becomes (15.3,0,30,12), and toAlignedRect rounds
// outwards to (15,0,31,12).
std::vector<xcb_rectangle_t> deviceRects(const QWindow& window, const std::vector<QRectF>& rects) {
  const double ratio = window.devicePixelRatio();
  std::vector<xcb_rectangle_t> result;
  for (const QRectF& rect : rects) {
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect();
    result.push_back({static_cast<int16_t>(pixels.x()), static_cast<int16_t>(pixels.y()),
                      static_cast<uint16_t>(pixels.width()), static_cast<uint16_t>(pixels.height())});
  }
  return result;
}

void setRegion(QWindow& window, xcb_shape_kind_t kind, const std::optional<std::vector<QRectF>>& rects) {
  xcb_connection_t* x = connection();
  if (x == nullptr) return;
  // winId() makes Qt create the native window if it does not exist yet.
  const auto id = static_cast<xcb_window_t>(window.winId());
  // An empty vector sets an empty shape (for input: no pointer input at all); only an empty
  // optional removes the shape.
  if (rects) {
    const std::vector<xcb_rectangle_t> pixels = deviceRects(window, *rects);
    xcb_shape_rectangles(x, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         static_cast<uint32_t>(pixels.size()), pixels.data());
  } else {
    // A mask of XCB_PIXMAP_NONE removes the shape of this kind, so the window is a full rectangle
    // again.
    xcb_shape_mask(x, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_PIXMAP_NONE);
  }
  // Flushed here so the request does not wait in the connection's buffer.
  xcb_flush(x);
}

}  // namespace

bool compositorRuns() {
  xcb_connection_t* x = connection();
  if (x == nullptr) return true;
  constexpr const char* name = "_NET_WM_CM_S0";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  // A failed intern or owner query is reported as no compositor.
  if (!atom) return false;
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr), &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

void setInputRegion(QWindow& window, const std::vector<QRectF>& rects) {
  setRegion(window, XCB_SHAPE_SK_INPUT, rects);
}

void setBoundingRegion(QWindow& window, const std::optional<std::vector<QRectF>>& rects) {
  setRegion(window, XCB_SHAPE_SK_BOUNDING, rects);
}

}  // namespace velquin::X11WindowShape
