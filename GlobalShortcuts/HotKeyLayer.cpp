// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/HotKeyLayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/ModifierKeys.h"
#include "GlobalShortcuts/SystemShortcuts.h"

namespace GlobalShortcuts {
namespace {

// Added to every grab variant so that Caps Lock does not keep a hot key from firing;
// shortcutModifiers leaves this bit out, so a press matches with or without it.
constexpr std::uint16_t lockMask = 0x2;
// Shift, Control, Mod1 (Alt) and Mod4 (Super): the modifiers a shortcut can hold.
constexpr std::uint16_t shortcutModifiers = 0x1 | 0x4 | 0x8 | 0x40;
// Any other Carbon bit, Function among them, makes isGrabbable() refuse the shortcut.
constexpr std::int64_t grabbableCarbonBits = CarbonModifier::command | CarbonModifier::shift |
                                              CarbonModifier::option | CarbonModifier::control;

// Goes through the Cocoa flag form to get the X mask with no lock bits, the form kept in
// HotKey::modifiers and compared with press states.
std::uint16_t xModifiers(const Shortcut& shortcut) {
  return xModifierMask(cocoaModifierFlags(shortcut.carbonModifiers));
}

// Flushed at once so that the line is not held back in the stdout buffer when output is piped.
void printRegistrationError(const Shortcut& shortcut, int status) {
  std::printf("Error registering hotkey %s: %d\n", shortcut.description().toUtf8().constData(),
              status);
  std::fflush(stdout);
}

}  // namespace

// Held through unique_ptr in hotKeys_, so a HotKey keeps its address while the vector grows; code
// that runs callbacks still looks it up again by id.
struct HotKeyLayer::HotKey {
  // Taken from ++lastId_, so ids only grow, and push order in hotKeys_ is id order.
  std::uint64_t id;
  Shortcut shortcut;
  std::uint8_t keycode;
  std::uint16_t modifiers;  // X modifier mask without locks
  HotKeyCallbacks callbacks;
  // Non-empty means grabbed; hotKeys(), keyPressed() and registerHotKeys() all read it as the
  // grabbed flag.
  std::vector<std::uint16_t> grabbedVariants;  // empty while suspended
  std::vector<std::uint16_t> swallowedVariants;  // grabbed with grabForm
  // Set by pressDown(); cleared by releaseDown() and by release(), so a hot key that is ungrabbed
  // never stays down.
  bool down = false;
};

HotKeyLayer::HotKeyLayer(KeyGrabber& grabber) : grabber_(grabber) {
  // The handlers capture this; the destructor replaces them with empty ones before the layer goes
  // away.
  grabber_.setHandlers({
      .keyPress = [this](std::uint8_t keycode, std::uint16_t state) { keyPressed(keycode, state); },
      .keyRelease = [this](std::uint8_t keycode, std::uint16_t) { keyReleased(keycode); },
      .keymapChanged = [this] { keymapChanged(); },
  });
  setHeldElsewhereTest([this](const Shortcut& shortcut) { return isHeldElsewhere(shortcut); });
}

// Handlers and the test are cleared before the grabs are released, so no event reaches this object
// while it is being destroyed.
HotKeyLayer::~HotKeyLayer() {
  setHeldElsewhereTest({});
  grabber_.setHandlers({});
  for (auto& hotKey : hotKeys_) release(*hotKey);
}

// Disabled takes precedence over an open menu.
HotKeyLayer::Mode HotKeyLayer::currentMode() {
  if (!isEnabled()) return Mode::disabled;
  return isMenuOpen() ? Mode::menuOpen : Mode::live;
}

// With numLockMask() 0x10 and modifiers 0x4, this gives 0x4, 0x6, 0x14 and 0x16. When Num Lock has
// no bit, or shares the lock bit, only the first two are used, so no pair is grabbed twice.
std::vector<std::uint16_t> HotKeyLayer::lockVariants(std::uint16_t modifiers) const {
  const std::uint16_t numLock = grabber_.numLockMask();
  std::vector<std::uint16_t> variants{modifiers, static_cast<std::uint16_t>(modifiers | lockMask)};
  if (numLock != 0 && numLock != lockMask) {
    variants.push_back(modifiers | numLock);
    variants.push_back(modifiers | numLock | lockMask);
  }
  return variants;
}

bool HotKeyLayer::isGrabbable(const Shortcut& shortcut, std::optional<std::uint8_t> keycode) const {
  return keycode && (shortcut.carbonModifiers & ~grabbableCarbonBits) == 0 &&
         !isModifierKey(*keycode) && !isLayoutSwitch(*keycode, xModifiers(shortcut));
}

// All or nothing for the hot key's own variants. The first refusal ungrabs those already taken and
// returns the X code. Swallowed forms are tried only after every variant succeeds, and their
// failures never change the status.
RegistrationStatus HotKeyLayer::grab(HotKey& hotKey) {
  for (std::uint16_t variant : lockVariants(hotKey.modifiers)) {
    const int status = grabber_.grab(hotKey.keycode, variant);
    if (status != 0) {
      release(hotKey);
      return {status};
    }
    hotKey.grabbedVariants.push_back(variant);
  }
  grabSwallowedForms(hotKey);
  return {};
}

// Each form is kept only if every one of its lock variants is grabbed. Grabbing stops at the first
// refusal, and the part already grabbed is taken back.
void HotKeyLayer::grabSwallowedForms(HotKey& hotKey) {
  for (const std::uint16_t form : swallowedForms(hotKey.modifiers)) {
    std::vector<std::uint16_t> grabbed;
    for (std::uint16_t variant : lockVariants(form)) {
      if (grabber_.grabForm(hotKey.keycode, variant, hotKey.modifiers) != 0) break;
      grabbed.push_back(variant);
    }
    if (grabbed.size() == lockVariants(form).size()) {
      auto& variants = hotKey.swallowedVariants;
      variants.insert(variants.end(), grabbed.begin(), grabbed.end());
    } else {
      for (std::uint16_t variant : grabbed) grabber_.ungrabForm(hotKey.keycode, variant, hotKey.modifiers);
    }
  }
}

// Can be called again on a released hot key: both lists are empty then, so nothing is ungrabbed
// twice.
void HotKeyLayer::release(HotKey& hotKey) {
  for (std::uint16_t variant : hotKey.grabbedVariants) grabber_.ungrab(hotKey.keycode, variant);
  for (std::uint16_t variant : hotKey.swallowedVariants)
    grabber_.ungrabForm(hotKey.keycode, variant, hotKey.modifiers);
  hotKey.grabbedVariants.clear();
  hotKey.swallowedVariants.clear();
  hotKey.down = false;
}

// The id is used up even when the registration is refused below, so refused registrations leave
// gaps in the ids.
RegistrationStatus HotKeyLayer::register_(const Shortcut& shortcut, HotKeyCallbacks callbacks) {
  const std::uint64_t id = ++lastId_;
  const std::optional<std::uint8_t> keycode = grabber_.keycode(shortcut.carbonKeyCode);
  if (!isGrabbable(shortcut, keycode)) {
    printRegistrationError(shortcut, RegistrationStatus::notGrabbable);
    return {RegistrationStatus::notGrabbable};
  }
  auto hotKey = std::make_unique<HotKey>(HotKey{
      .id = id,
      .shortcut = shortcut,
      .keycode = *keycode,
      .modifiers = xModifiers(shortcut),
      .callbacks = std::move(callbacks),
      .grabbedVariants = {},
  });
  // Outside live mode nothing is grabbed; the hot key is stored suspended and registerHotKeys()
  // grabs it later.
  if (currentMode() == Mode::live) {
    const RegistrationStatus status = grab(*hotKey);
    if (!status.ok()) {
      printRegistrationError(shortcut, status.code);
      // A hot key whose grab fails is discarded here and is never added to hotKeys_.
      return status;
    }
  }
  // Added only after success, which keeps hotKeys_ in id order.
  hotKeys_.push_back(std::move(hotKey));
  return {};
}

// Every hot key with an equal shortcut is released and removed, and onDropped is not called; a
// shortcut with no match changes nothing.
void HotKeyLayer::unregister(const Shortcut& shortcut) {
  std::erase_if(hotKeys_, [&](const std::unique_ptr<HotKey>& hotKey) {
    if (hotKey->shortcut != shortcut) return false;
    release(*hotKey);
    return true;
  });
}

void HotKeyLayer::updateEventHandler() {
  const Mode mode = currentMode();
  if (mode == Mode::live) {
    // Leaving menu mode stops the watching before the grabs are taken up again.
    menuMonitor_.reset();
    registerHotKeys();
    return;
  }
  for (auto& hotKey : hotKeys_) release(*hotKey);
  if (mode == Mode::disabled) {
    menuMonitor_.reset();
  } else if (!menuMonitor_) {
    menuMonitor_ = startEventMonitor({QEvent::KeyPress, QEvent::KeyRelease},
                                     [this](QObject* receiver, QEvent* event) {
                                       return handleMenuKeyEvent(receiver, event)
                                                  ? LocalEventMonitor::Verdict::swallow
                                                  : LocalEventMonitor::Verdict::pass;
                                     });
  }
}

void HotKeyLayer::registerHotKeys() {
  std::vector<std::uint64_t> failed;
  std::vector<RegistrationStatus> statuses;
  for (auto& hotKey : hotKeys_) {
    // Hot keys that are already grabbed are skipped, so repeated calls in live mode do not grab
    // twice.
    if (!hotKey->grabbedVariants.empty()) continue;
    const RegistrationStatus status = grab(*hotKey);
    if (!status.ok()) {
      printRegistrationError(hotKey->shortcut, status.code);
      failed.push_back(hotKey->id);
      statuses.push_back(status);
    }
  }
  // Failures are gathered by id and dropped only after the loop, so hotKeys_ is not changed while
  // it is being iterated; statuses runs parallel to failed.
  dropAll(std::move(failed), statuses);
}

// Removes the hot keys first and only then tells their owners, who may register
// or unregister from inside the callback.
void HotKeyLayer::dropAll(std::vector<std::uint64_t> ids,
                          const std::vector<RegistrationStatus>& statuses) {
  // The shortcut is copied and the callbacks moved out before the erase, so they outlive the
  // HotKey.
  std::vector<std::pair<Shortcut, HotKeyCallbacks>> dropped;
  for (std::uint64_t id : ids) {
    auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(),
                           [id](const std::unique_ptr<HotKey>& hotKey) { return hotKey->id == id; });
    // An id that is no longer registered is passed over.
    if (it == hotKeys_.end()) continue;
    release(**it);
    dropped.emplace_back((*it)->shortcut, std::move((*it)->callbacks));
    hotKeys_.erase(it);
  }
  // The loop runs over the local list, so callbacks that register or unregister do not disturb it.
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    if (dropped[i].second.onDropped) dropped[i].second.onDropped(dropped[i].first, statuses[i]);
  }
}

// Null when the id is gone, for instance after a callback has unregistered the hot key.
HotKeyLayer::HotKey* HotKeyLayer::find(std::uint64_t id) {
  for (auto& hotKey : hotKeys_) {
    if (hotKey->id == id) return hotKey.get();
  }
  return nullptr;
}

std::vector<HotKeyLayer::HotKeyState> HotKeyLayer::hotKeys() const {
  std::vector<HotKeyState> states;
  for (const auto& hotKey : hotKeys_) {
    // A suspended hot key is reported with grabbed false.
    states.push_back({hotKey->id, hotKey->shortcut, !hotKey->grabbedVariants.empty()});
  }
  return states;
}

bool HotKeyLayer::isHeldElsewhere(const Shortcut& shortcut) {
  const std::optional<std::uint8_t> keycode = grabber_.keycode(shortcut.carbonKeyCode);
  const std::uint16_t modifiers = xModifiers(shortcut);
  // The keyboard itself holds its layout switch.
  if (keycode && isLayoutSwitch(*keycode, modifiers)) return true;
  if (!isGrabbable(shortcut, keycode)) return false;
  bool held = false;
  for (std::uint16_t variant : lockVariants(modifiers)) {
    // Only this layer's own main variants are skipped; swallowed forms are not counted.
    const bool ours = std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const auto& hotKey) {
      return hotKey->keycode == *keycode &&
             std::find(hotKey->grabbedVariants.begin(), hotKey->grabbedVariants.end(), variant) !=
                 hotKey->grabbedVariants.end();
    });
    if (ours) continue;
    // This is a probe: a successful grab is taken back at once. Only BadAccess means held; any
    // other error is ignored.
    const int status = grabber_.grab(*keycode, variant);
    if (status == 0) {
      grabber_.ungrab(*keycode, variant);
    } else if (status == KeyGrabber::badAccess) {
      held = true;
    }
  }
  return held;
}

bool HotKeyLayer::isFree(const Shortcut& shortcut) {
  return isGrabbable(shortcut, grabber_.keycode(shortcut.carbonKeyCode)) &&
         !isHeldElsewhere(shortcut);
}

void HotKeyLayer::keyPressed(std::uint8_t keycode, std::uint16_t state) {
  // Drops the lock bits and anything else outside the four modifiers; a state of 0x6 (Control with
  // Caps Lock) matches a hot key whose mask is 0x4.
  const std::uint16_t modifiers = state & shortcutModifiers;
  auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const auto& hotKey) {
    return !hotKey->grabbedVariants.empty() && hotKey->keycode == keycode &&
           hotKey->modifiers == modifiers;
  });
  if (it == hotKeys_.end()) return;
  // While paused the press goes to the recorder, and down is not set, so the release that follows
  // runs no onKeyUp.
  if (isPaused()) {
    forwardToRecorder(keycode, state);
    return;
  }
  pressDown((*it)->id);
}

// The state is ignored because a release is matched by key alone (see releaseDown).
void HotKeyLayer::keyReleased(std::uint8_t keycode) { releaseDown(keycode); }

// Runs onKeyDown for a hot key that is not down yet; a press of a key already down
// is the key repeating.
void HotKeyLayer::pressDown(std::uint64_t id) {
  HotKey* hotKey = find(id);
  // Repeats of a key already down are ignored here.
  if (!hotKey || hotKey->down) return;
  hotKey->down = true;
  // Copied before the call, because onKeyDown may unregister this hot key and free it.
  const Shortcut shortcut = hotKey->shortcut;
  const auto onKeyDown = hotKey->callbacks.onKeyDown;
  if (onKeyDown) onKeyDown(shortcut);
}

// A release carries the modifiers still held when it happens, often none: it is
// matched by the key of the hot key that is down.
void HotKeyLayer::releaseDown(std::uint8_t keycode) {
  auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const auto& hotKey) {
    return hotKey->down && hotKey->keycode == keycode;
  });
  // Only the first down hot key on this key is released.
  if (it == hotKeys_.end()) return;
  (*it)->down = false;
  // Copied for the same reason as in pressDown(): onKeyUp may remove the hot key.
  const Shortcut shortcut = (*it)->shortcut;
  const auto onKeyUp = (*it)->callbacks.onKeyUp;
  if (onKeyUp) onKeyUp(shortcut);
}

void HotKeyLayer::keymapChanged() {
  std::vector<std::uint64_t> failed;
  std::vector<RegistrationStatus> statuses;
  for (auto& hotKey : hotKeys_) {
    // Whether the hot key was grabbed is remembered before release() clears the list. Suspended
    // hot keys get a new keycode but stay ungrabbed.
    const bool wasGrabbed = !hotKey->grabbedVariants.empty();
    release(*hotKey);
    const std::optional<std::uint8_t> keycode = grabber_.keycode(hotKey->shortcut.carbonKeyCode);
    // A hot key that is no longer grabbable keeps this status and is dropped, even when it was
    // suspended.
    RegistrationStatus status{RegistrationStatus::notGrabbable};
    if (isGrabbable(hotKey->shortcut, keycode)) {
      hotKey->keycode = *keycode;
      status = wasGrabbed ? grab(*hotKey) : RegistrationStatus{};
    }
    if (!status.ok()) {
      printRegistrationError(hotKey->shortcut, status.code);
      failed.push_back(hotKey->id);
      statuses.push_back(status);
    }
  }
  dropAll(std::move(failed), statuses);
}

bool HotKeyLayer::handleMenuKeyEvent(QObject* receiver, QEvent* event) {
  // The monitor is started only for KeyPress and KeyRelease, so the event is a QKeyEvent. Its
  // native scan code is taken as the X keycode.
  const auto* key = static_cast<const QKeyEvent*>(event);
  const auto keycode = static_cast<std::uint8_t>(key->nativeScanCode());
  if (event->type() == QEvent::KeyRelease) {
    const bool isDown = std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const auto& hotKey) {
      return hotKey->down && hotKey->keycode == keycode;
    });
    if (isDown) releaseDown(keycode);
    // A release is swallowed only when it ends a hot key that is down.
    return isDown;
  }
  const std::uint16_t modifiers = key->nativeModifiers() & shortcutModifiers;
  auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const auto& hotKey) {
    // Grabbed or not does not matter here, since every grab is released while a menu is open; the
    // lock bits were masked off above.
    return hotKey->keycode == keycode && hotKey->modifiers == modifiers;
  });
  if (it != hotKeys_.end()) {
    // Auto-repeat presses are swallowed but do not run onKeyDown again.
    if (!key->isAutoRepeat()) pressDown((*it)->id);
    return true;
  }
  // Qt closes an open menu on a bare Alt press, before the rest of an Alt
  // combination arrives.
  const bool usesOption = std::any_of(hotKeys_.begin(), hotKeys_.end(), [](const auto& hotKey) {
    return (hotKey->shortcut.carbonModifiers & CarbonModifier::option) != 0;
  });
  // Swallowed only when the receiver is a QMenu, so a bare Alt still reaches ordinary widgets.
  return usesOption && key->key() == Qt::Key_Alt && qobject_cast<QMenu*>(receiver) != nullptr;
}

void HotKeyLayer::forwardToRecorder(std::uint8_t keycode, std::uint16_t state) {
  // The Qt key is unknown; the recorder gets the X keycode as the native scan code and the full X
  // state as the native modifiers. Only a press is sent, never a release.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, qtModifiers(cocoaFlagsFromX(state)),
                  keycode, 0, state);
  QObject* target = QApplication::focusWidget();
  if (!target) target = QCoreApplication::instance();
  // sendEvent delivers the event before it returns, so a stack event is enough.
  if (target) QCoreApplication::sendEvent(target, &press);
}

}  // namespace GlobalShortcuts
