// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/X11Shortcuts.h"

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/HotKeyLayer.h"
#include "GlobalShortcuts/Registration.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "GlobalShortcuts/XKeymapLayout.h"
#include "GlobalShortcuts/XcbKeyGrabber.h"

namespace GlobalShortcuts {

// Members are built in declaration order: the layout reads the grabber's connection and the
// hot-key layer wraps the grabber, so the grabber must come first.
X11Shortcuts::X11Shortcuts(const char* display)
    : grabber_(std::make_unique<XcbKeyGrabber>(display)),
      layout_(std::make_unique<XKeymapLayout>(grabber_->connection())),
      hotKeys_(std::make_unique<HotKeyLayer>(*grabber_)) {
  // The layout drops its keymap before the announcement, so listeners that rebuild descriptions
  // read the new one.
  QObject::connect(grabber_.get(), &XcbKeyGrabber::keymapChanged, grabber_.get(), [layout = layout_.get()] {
    layout->invalidate();
    emit ShortcutCenter::instance().keyboardLayoutDidChange();
  });
  QObject::connect(grabber_.get(), &XcbKeyGrabber::groupChanged, grabber_.get(),
                   [layout = layout_.get()](unsigned group) {
                     // Only the group changes; the cached keymap is kept.
                     layout->setActiveGroup(group);
                     emit ShortcutCenter::instance().keyboardLayoutDidChange();
                   });
  // Connected after the layout's slot, so the layout is already invalidated when the retry runs.
  QObject::connect(grabber_.get(), &XcbKeyGrabber::keymapChanged, &retry_, [this] { retryRefused(); });
  retry_.setInterval(retryInterval);
  QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { retryRefused(); });
  QObject::connect(&ShortcutCenter::instance(), &ShortcutCenter::registrationStatusChanged, &retry_,
                   [this] {
                     // The timer is stopped once no refusal remains; it is started only when not
                     // already running, so further status changes do not keep pushing the next
                     // retry back.
                     if (!anyRegistrationFailed()) {
                       retry_.stop();
                     } else if (!retry_.isActive()) {
                       retry_.start();
                     }
                   });
  setKeyboardLayout(*layout_);
  setHotKeyBackend(*hotKeys_);
}

void X11Shortcuts::retryRefused() {
  // Only combinations the hot-key layer now finds free are retried.
  retryFailedRegistrations([this](const Shortcut& shortcut) { return hotKeys_->isFree(shortcut); });
}

X11Shortcuts::~X11Shortcuts() = default;

bool X11Shortcuts::connected() const { return grabber_->connected(); }

}  // namespace GlobalShortcuts
