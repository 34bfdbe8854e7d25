// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11SelectionReader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/linux/XcbConnection.h"

namespace velquin::X11SelectionReader {
namespace {

constexpr qsizetype maximumBytes = qsizetype(256) << 20;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

class Session {
 public:
  Session(int timeoutMs, const char* selection) : timeoutMs_(timeoutMs), connection_(x_.get()) {
    if (!x_.isConnected()) return;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, x_.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    selection_ = atom(selection);
    property_ = atom("VELQUIN_SELECTION");
    incr_ = atom("INCR");
    usable_ = selection_ && property_ && incr_;
  }
  xcb_atom_t atom(const char* name) const { return x_.atom(name); }
  QString atomName(xcb_atom_t atom) const { return x_.atomName(atom); }

  // The converted bytes and their type, INCR transfers put together, from the
  // first of `times` the owner answers; an owner that sends nothing in time ends
  // the asking. The first time is asked alone; the others, when it is refused,
  // are asked all at once, so many times cost about one round trip (only an owner
  // that refuses all but its own time is expected to answer those).
  std::optional<std::pair<xcb_atom_t, QByteArray>> convert(xcb_atom_t target, const Times& times) {
    if (!usable_ || times.empty()) return std::nullopt;
    const Answer alone = ask(target, times.begin(), times.begin() + 1);
    if (alone == Answer::given) return take();
    if (alone == Answer::silent || times.size() == 1) return std::nullopt;
    if (ask(target, times.begin() + 1, times.end()) == Answer::given) return take();
    return std::nullopt;
  }

 private:
  enum class Answer { given, refused, silent };

  // Asks for the conversion at each time in [first, last), then reads the
  // owner's notices in order until one gives the data.
  Answer ask(xcb_atom_t target, Times::const_iterator first, Times::const_iterator last) {
    for (auto time = first; time != last; ++time)
      xcb_convert_selection(connection_, window_, selection_, target, property_, *time);
    xcb_flush(connection_);
    Answer answer = Answer::refused;
    for (auto time = first; time != last && answer == Answer::refused; ++time) {
      auto notify = waitFor([&](xcb_generic_event_t* event) {
        return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
      });
      if (!notify) {
        answer = Answer::silent;
      } else if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property != XCB_ATOM_NONE) {
        answer = Answer::given;
      }
    }
    return answer;
  }

  std::optional<std::pair<xcb_atom_t, QByteArray>> take() {
    auto first = takeProperty();
    if (!first) return std::nullopt;
    if (first->first != incr_) return first;
    // INCR: each chunk arrives as a new value of the property; an empty one ends it.
    QByteArray bytes;
    while (true) {
      auto changed = waitFor([&](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return property->atom == property_ && property->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (!changed) return std::nullopt;
      auto chunk = takeProperty();
      if (!chunk) return std::nullopt;
      if (chunk->second.isEmpty()) return std::make_pair(chunk->first, bytes);
      if (bytes.size() + chunk->second.size() > maximumBytes) return std::nullopt;
      bytes += chunk->second;
    }
  }

  // Reads and deletes the property (deleting asks an INCR owner for the next chunk).
  std::optional<std::pair<xcb_atom_t, QByteArray>> takeProperty() {
    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint32_t offset = 0;  // in 32-bit units
    while (true) {
      auto reply = owned(xcb_get_property_reply(
          connection_,
          xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 20),
          nullptr));
      if (!reply) return std::nullopt;
      type = reply->type;
      const int length = xcb_get_property_value_length(reply.get());
      if (bytes.size() + length > maximumBytes) return std::nullopt;
      bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
      offset += static_cast<std::uint32_t>(length) / 4;
      if (reply->bytes_after == 0 || length == 0) break;
    }
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    return std::make_pair(type, bytes);
  }

  // The next event `matches` accepts; nothing after timeoutMs without any event for
  // this window or when the connection breaks.
  template <typename Matches>
  Reply<xcb_generic_event_t> waitFor(Matches matches) {
    while (true) {
      while (auto event = owned(xcb_poll_for_event(connection_))) {
        if (matches(event.get())) return event;
      }
      if (xcb_connection_has_error(connection_)) return owned<xcb_generic_event_t>(nullptr);
      pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
      if (::poll(&descriptor, 1, timeoutMs_) <= 0) return owned<xcb_generic_event_t>(nullptr);
    }
  }

  XcbConnection x_;
  int timeoutMs_;
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_atom_t selection_ = 0;
  xcb_atom_t property_ = 0;
  xcb_atom_t incr_ = 0;
  bool usable_ = false;
};

}  // namespace

std::optional<QStringList> targets(int timeoutMs, const char* selection, const Times& times) {
  Session session(timeoutMs, selection);
  auto answer = session.convert(session.atom("TARGETS"), times);
  if (!answer || answer->first != XCB_ATOM_ATOM) return std::nullopt;
  QStringList names;
  const QByteArray& bytes = answer->second;
  for (qsizetype offset = 0; offset + 4 <= bytes.size(); offset += 4) {
    xcb_atom_t atom = 0;
    std::memcpy(&atom, bytes.constData() + offset, 4);
    const QString name = session.atomName(atom);
    if (!name.isEmpty()) names << name;
  }
  return names;
}

std::optional<QByteArray> read(const QString& target, int timeoutMs, const char* selection, const Times& times) {
  Session session(timeoutMs, selection);
  const QByteArray name = target.toLatin1();
  auto answer = session.convert(session.atom(name.constData()), times);
  if (!answer) return std::nullopt;
  return answer->second;
}

}  // namespace velquin::X11SelectionReader
