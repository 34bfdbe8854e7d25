// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/X11Shortcuts.h"

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/HotKeyLayer.h"
#include "GlobalShortcuts/XKeymapLayout.h"
#include "GlobalShortcuts/XcbKeyGrabber.h"

namespace GlobalShortcuts {

X11Shortcuts::X11Shortcuts(const char* display)
    : grabber_(std::make_unique<XcbKeyGrabber>(display)),
      layout_(std::make_unique<XKeymapLayout>(grabber_->connection())),
      hotKeys_(std::make_unique<HotKeyLayer>(*grabber_)) {
  QObject::connect(grabber_.get(), &XcbKeyGrabber::keymapChanged, grabber_.get(),
                   [layout = layout_.get()] { layout->invalidate(); });
  setKeyboardLayout(*layout_);
  setHotKeyBackend(*hotKeys_);
}

X11Shortcuts::~X11Shortcuts() = default;

bool X11Shortcuts::connected() const { return grabber_->connected(); }

}  // namespace GlobalShortcuts
