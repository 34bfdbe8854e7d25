// SPDX-License-Identifier: GPL-3.0-or-later
// The module's X11 services in one object: a connection to the X server, the
// hot-key layer over it and the server's keyboard layout, installed as the
// module's HotKeyBackend and KeyboardLayout for as long as the object lives (the
// program keeps it for its whole run). The layout is read again whenever the
// server reports a keyboard change. Without a display it still installs both:
// every registration then fails with -1 and descriptions use the US layout.
// Descriptions follow the server's active keyboard group as it switches.
//
// A combination the server refused (another program held it) is tried again when
// the keyboard changes, and every 3 s while any refusal stands, each time only
// when no other client holds it any more (so a held one prints no further error
// line); the timer runs only while a refusal stands. GUI thread only; needs an
// application object.
#pragma once

#include <QTimer>

#include <chrono>
#include <memory>

namespace GlobalShortcuts {

class HotKeyLayer;
class XcbKeyGrabber;
class XKeymapLayout;

class X11Shortcuts {
 public:
  // Connects to `display` (nullptr: $DISPLAY).
  explicit X11Shortcuts(const char* display = nullptr);
  ~X11Shortcuts();
  X11Shortcuts(const X11Shortcuts&) = delete;
  X11Shortcuts& operator=(const X11Shortcuts&) = delete;

  bool connected() const;
  HotKeyLayer& hotKeys() { return *hotKeys_; }
  XKeymapLayout& layout() { return *layout_; }

  static constexpr std::chrono::seconds retryInterval{3};

 private:
  void retryRefused();

  std::unique_ptr<XcbKeyGrabber> grabber_;
  std::unique_ptr<XKeymapLayout> layout_;
  std::unique_ptr<HotKeyLayer> hotKeys_;
  QTimer retry_;
};

}  // namespace GlobalShortcuts
