// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/XcbKeyGrabber.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB protocol header names a structure member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "GlobalShortcuts/FormAnswerer.h"
#include "GlobalShortcuts/KeyCodeMap.h"
#include "GlobalShortcuts/ModifierKeys.h"

namespace GlobalShortcuts {
namespace {

// Num Lock's keysym, used to find which modifier bit Num Lock occupies.
constexpr xcb_keysym_t numLockKeysym = 0xff7f;

template <typename Reply>
struct FreeDeleter {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter<Reply>>;

// Whether the server's keycodes are named after evdev's ("evdev+aliases(qwerty)").
bool hasEvdevKeycodes(xcb_connection_t* connection) {
  ReplyPtr<xcb_xkb_get_names_reply_t> names(xcb_xkb_get_names_reply(
      connection,
      xcb_xkb_get_names(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_KEYCODES),
      nullptr));
  // When the names cannot be read, the evdev numbering is assumed.
  if (!names) return true;
  xcb_xkb_get_names_value_list_t list{};
  xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(names.get()), names->nTypes,
                                      names->indicators, names->virtualMods, names->groupNames,
                                      names->nKeys, names->nKeyAliases, names->nRadioGroups,
                                      names->which, &list);
  ReplyPtr<xcb_get_atom_name_reply_t> atom(xcb_get_atom_name_reply(
      connection, xcb_get_atom_name(connection, list.keycodesName), nullptr));
  if (!atom) return true;
  std::string_view name(xcb_get_atom_name_name(atom.get()),
                        xcb_get_atom_name_name_length(atom.get()));
  // For example, "evdev+aliases(qwerty)" gives true.
  return name.starts_with("evdev");
}

// The modifier bit of the first modifier that holds a Num Lock key; 0 when none does.
std::uint16_t readNumLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  // The list of keycodes that produce Num Lock ends with XCB_NO_SYMBOL.
  std::unique_ptr<xcb_keycode_t, FreeDeleter<xcb_keycode_t>> numLockKeys(
      xcb_key_symbols_get_keycode(symbols, numLockKeysym));
  if (!numLockKeys) return 0;
  ReplyPtr<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(
      connection, xcb_get_modifier_mapping(connection), nullptr));
  if (!mapping) return 0;
  const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
  const int perModifier = mapping->keycodes_per_modifier;
  // The modifier map holds 8 modifiers (Shift, Lock, Control, Mod1 to Mod5), each with
  // keycodes_per_modifier slots; empty slots are zero.
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t key = keys[modifier * perModifier + i];
      if (key == XCB_NO_SYMBOL) continue;
      for (const xcb_keycode_t* numLock = numLockKeys.get(); *numLock != XCB_NO_SYMBOL; ++numLock) {
        // For example, Num Lock held by Mod2 (index 4) gives 1 << 4 = 0x10.
        if (*numLock == key) return static_cast<std::uint16_t>(1u << modifier);
      }
    }
  }
  return 0;
}

}  // namespace

XcbKeyGrabber::XcbKeyGrabber(const char* display) {
  // Created even without a display; the lambdas look up handlers_ at call time, so handlers set
  // later with setHandlers still apply.
  forms_ = std::make_unique<FormAnswerer>(
      display ? display : "",
      [this](std::uint8_t keycode, std::uint16_t state) {
        if (handlers_.keyPress) handlers_.keyPress(keycode, state);
      },
      [this](std::uint8_t keycode, std::uint16_t state) {
        if (handlers_.keyRelease) handlers_.keyRelease(keycode, state);
      });
  int screenNumber = 0;
  // xcb_connect returns an object even when it fails, so an error must still be disconnected.
  connection_ = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    // With connection_ null every later call falls back: grabs return -1, keycode() returns none,
    // and no socket notifier is created.
    connection_ = nullptr;
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // Steps to the screen whose number xcb_connect reported, so grabs go to that screen's root
  // window.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;

  // XKB must be negotiated before any other XKB request on this connection.
  ReplyPtr<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
      connection_, xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr));
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xkb_id);
  // Without XKB, xkbFirstEvent_ stays 0, which is how dispatch() skips its XKB branches.
  if (xkb && xkb->supported && extension && extension->present) {
    xkbFirstEvent_ = extension->first_event;
    // With detectable auto-repeat, a held key sends no release between its repeated presses; the
    // reply is only awaited and then freed.
    constexpr std::uint32_t autoRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection_,
        xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD, autoRepeat, autoRepeat, 0,
                                 0, 0),
        nullptr));
    // New keyboards and mapping changes are the events that make the keymap be read again.
    constexpr std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    xcb_xkb_select_events(connection_, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0xff, 0xff,
                          nullptr);
    // State notifications only for a change of the keyboard group, not for every
    // modifier press.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    xcb_xkb_select_events_aux(connection_, XCB_XKB_ID_USE_CORE_KBD,
                              XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0, &details);
  }
  // The key symbols must exist before readKeyboard(), which looks up Num Lock through them.
  symbols_ = xcb_key_symbols_alloc(connection_);
  readKeyboard();
  // Sends the setup requests that were not round trips.
  xcb_flush(connection_);

  // Watches the connection's socket so that arriving events trigger readEvents().
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbKeyGrabber::readEvents);
}

XcbKeyGrabber::~XcbKeyGrabber() {
  // forms_ goes first, since its callbacks reach into this object; the notifier goes before the
  // disconnect so that it never watches a closed socket.
  forms_.reset();
  notifier_.reset();
  if (symbols_) xcb_key_symbols_free(symbols_);
  if (connection_) xcb_disconnect(connection_);
}

bool XcbKeyGrabber::connected() const { return connection_ != nullptr; }

xcb_connection_t* XcbKeyGrabber::connection() const { return connection_; }

// Run once at connection and again on each keyboard change, since both answers depend on the
// current mapping.
void XcbKeyGrabber::readKeyboard() {
  evdevKeycodes_ = hasEvdevKeycodes(connection_);
  numLockMask_ = readNumLockMask(connection_, symbols_);
}

std::optional<std::uint8_t> XcbKeyGrabber::keycode(std::int64_t keyCode) const {
  if (!connection_) return std::nullopt;
  // With evdev keycodes the module's key code maps straight to an X keycode; X keycodes are 8-bit,
  // so anything above 255 has none.
  if (evdevKeycodes_) {
    const std::optional<std::uint32_t> key = KeyCodeMap::xKeycode(keyCode);
    if (!key || *key > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*key);
  }
  // Otherwise the key's US keysym is looked up in the server's current mapping and the first
  // keycode that produces it is used.
  const std::optional<std::uint32_t> keysym = KeyCodeMap::usKeysym(keyCode);
  if (!keysym) return std::nullopt;
  std::unique_ptr<xcb_keycode_t, FreeDeleter<xcb_keycode_t>> keys(
      xcb_key_symbols_get_keycode(symbols_, *keysym));
  if (!keys || *keys == XCB_NO_SYMBOL) return std::nullopt;
  return *keys;
}

int XcbKeyGrabber::grab(std::uint8_t keycode, std::uint16_t modifiers) {
  return grabKey(keycode, modifiers, XCB_GRAB_MODE_ASYNC);
}

int XcbKeyGrabber::grabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) {
  if (!connection_) return -1;
  FormAnswerer::ModifierKeys modifierKeys{};
  // Slot `key` holds the modifiers that key number alone stands for, as modifiersOfKeys gives them
  // for a one-element list.
  for (std::uint32_t key = 0; key < modifierKeys.size(); ++key) {
    modifierKeys[key] = modifiersOfKeys(std::span<const std::uint32_t>(&key, 1));
  }
  return forms_->grab(keycode, variant, modifiers, modifierKeys);
}

void XcbKeyGrabber::ungrabForm(std::uint8_t keycode, std::uint16_t variant, std::uint16_t modifiers) {
  // Without a connection nothing was grabbed, so there is nothing to release.
  if (connection_) forms_->ungrab(keycode, variant, modifiers);
}

int XcbKeyGrabber::grabKey(std::uint8_t keycode, std::uint16_t modifiers,
                           std::uint8_t keyboardMode) {
  if (!connection_) return -1;
  // A checked request costs a round trip but reports whether the server refused the grab.
  ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode,
                                        XCB_GRAB_MODE_ASYNC, keyboardMode)));
  // The round trip may have pulled events into xcb's queue.
  scheduleRead();
  // 0 on success, otherwise the X error code of the refusal.
  return error ? error->error_code : 0;
}

void XcbKeyGrabber::ungrab(std::uint8_t keycode, std::uint16_t modifiers) {
  if (!connection_) return;
  // Unchecked and only flushed: no reply is awaited.
  xcb_ungrab_key(connection_, keycode, root_, modifiers);
  xcb_flush(connection_);
}

void XcbKeyGrabber::setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

// A round trip may have read events off the socket into xcb's queue, where the
// socket notifier cannot see them: read them on the next turn of the event loop.
void XcbKeyGrabber::scheduleRead() {
  // Several round trips in one turn of the loop share a single queued read.
  if (readScheduled_) return;
  readScheduled_ = true;
  QMetaObject::invokeMethod(this, &XcbKeyGrabber::readEvents, Qt::QueuedConnection);
}

void XcbKeyGrabber::readEvents() {
  // Cleared first, so a round trip made inside a handler schedules another read.
  readScheduled_ = false;
  if (!connection_) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    dispatch(event);
    // Each event xcb hands out is malloc'ed and must be freed here.
    std::free(event);
  }
}

void XcbKeyGrabber::dispatch(const xcb_generic_event_t* event) {
  // The high bit only marks an event sent by another client, so it is masked off before comparing
  // types.
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const auto& handler = type == XCB_KEY_PRESS ? handlers_.keyPress : handlers_.keyRelease;
    // detail is the X keycode and state the modifier mask at the time of the event.
    if (handler) handler(key->detail, key->state);
    return;
  }
  // For XKB events the second byte holds the XKB event type; only a change of the group is passed
  // on.
  if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_ && event->pad0 == XCB_XKB_STATE_NOTIFY) {
    const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    if (state->changed & XCB_XKB_STATE_PART_GROUP_STATE) emit groupChanged(state->group);
    return;
  }
  const bool coreMapping = type == XCB_MAPPING_NOTIFY;
  // XKB events share one event code; the second byte tells which one it is.
  const bool xkbKeyboard = xkbFirstEvent_ != 0 && type == xkbFirstEvent_ &&
                           (event->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY ||
                            event->pad0 == XCB_XKB_MAP_NOTIFY);
  if (!coreMapping && !xkbKeyboard) return;
  if (coreMapping) {
    // A core mapping event updates the existing key symbols in place.
    xcb_refresh_keyboard_mapping(symbols_, const_cast<xcb_mapping_notify_event_t*>(
                                               reinterpret_cast<const xcb_mapping_notify_event_t*>(event)));
  } else {
    // An XKB keyboard change replaces the key symbols with a fresh table.
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
  }
  // The evdev test and the Num Lock bit may differ under the new mapping.
  readKeyboard();
  // Readers of the keymap (the layout) drop their copy first: the hot-key layer
  // reads the new one in its handler.
  emit keymapChanged();
  // Runs after the signal, so the layout has already dropped its copy when the handler reads the
  // keymap.
  if (handlers_.keymapChanged) handlers_.keymapChanged();
}

}  // namespace GlobalShortcuts
