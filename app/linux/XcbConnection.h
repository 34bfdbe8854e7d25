// SPDX-License-Identifier: GPL-3.0-or-later
// A private connection to the X display named by DISPLAY.
//
// isConnected() is false when there is no display or its default screen is
// missing; every other call then needs a connected instance. atom() interns a name
// (XCB_ATOM_NONE on failure); atomName() gives an atom's name (empty on failure).
// One instance belongs to one thread at a time.
//
// isQtConnectionWindow(window) tells whether `window` was made on the program's
// own Qt connection (its id lies in that connection's range); false without one.
#pragma once

#include <QString>

#include <xcb/xcb.h>

namespace velquin {

class XcbConnection {
 public:
  XcbConnection();
  ~XcbConnection();
  XcbConnection(const XcbConnection&) = delete;
  XcbConnection& operator=(const XcbConnection&) = delete;

  bool isConnected() const { return root_ != XCB_WINDOW_NONE; }
  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }

  xcb_atom_t atom(const char* name) const;
  QString atomName(xcb_atom_t atom) const;

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

bool isQtConnectionWindow(xcb_window_t window);

}  // namespace velquin
