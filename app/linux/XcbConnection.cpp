// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/XcbConnection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace velquin {

// With null, xcb_connect reads DISPLAY and writes the default screen's number; it returns a
// connection object even on failure, hence the error check.
XcbConnection::XcbConnection() {
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_)) return;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // Steps to that screen; when fewer screens exist, rem reaches 0 and root_ stays XCB_WINDOW_NONE,
  // so isConnected() is false.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (screens.rem) root_ = screens.data->root;
}

// A failed connection is also disconnected, which frees its object.
XcbConnection::~XcbConnection() { xcb_disconnect(connection_); }

xcb_atom_t XcbConnection::atom(const char* name) const {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

QString XcbConnection::atomName(xcb_atom_t atom) const {
  xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
  if (!reply) return {};
  const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
  std::free(reply);
  return name;
}

bool isQtConnectionWindow(xcb_window_t window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return false;
  const xcb_setup_t* setup = xcb_get_setup(x11->connection());
  // Every id a client allocates is its resource_id_base with bits set only inside
  // resource_id_mask; clearing those bits gives back the base exactly for that connection's ids.
  return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

}  // namespace velquin
