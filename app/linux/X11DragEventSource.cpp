// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11DragEventSource.h"

#include <xcb/xfixes.h>

#include <QElapsedTimer>

#include <cstdlib>

#include "app/linux/X11SelectionReader.h"

namespace velquin {
namespace {

constexpr char dragSelection[] = "XdndSelection";

}  // namespace

X11DragEventSource::X11DragEventSource(QObject* parent) : QObject(parent) {
  if (!x_.isConnected()) return;
  connection_ = x_.get();
  root_ = x_.root();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xfixes_id);
  if (!extension || !extension->present) return;
  xcb_xfixes_query_version_reply_t* version =
      xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr);
  if (!version) return;
  std::free(version);
  selection_ = x_.atom(dragSelection);
  typeListAtom_ = x_.atom("XdndTypeList");
  xfixesEvent_ = extension->first_event;
}

X11DragEventSource::~X11DragEventSource() { notifier_.reset(); }

void X11DragEventSource::start(Changed changed) {
  changed_ = std::move(changed);
  if (!isAvailable() || notifier_) return;
  xcb_xfixes_select_selection_input(connection_, root_, selection_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
  // Events read while answering an earlier request wait in xcb's queue.
  readEvents();
}

void X11DragEventSource::stop() {
  if (!notifier_) return;
  notifier_.reset();
  xcb_xfixes_select_selection_input(connection_, root_, selection_, 0);
  xcb_flush(connection_);
  changed_ = nullptr;
}

void X11DragEventSource::readEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    if ((event->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
      if (notify->selection == selection_ && notify->owner != XCB_WINDOW_NONE) {
        ++count_;
        DragSelectionChange change{isQtConnectionWindow(notify->owner), typeList(notify->owner)};
        if (changed_) changed_(change);
      }
    }
    std::free(event);
  }
}

std::optional<QStringList> X11DragEventSource::typeList(xcb_window_t owner) const {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, owner, typeListAtom_, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!reply) return std::nullopt;
  std::optional<QStringList> types;
  if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    types.emplace();
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i) types->append(x_.atomName(atoms[i]));
  }
  std::free(reply);
  return types;
}

bool X11DragEventSource::leftButtonHeld() const {
  if (!isAvailable()) return false;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
  if (!reply) return false;
  const bool held = reply->mask & XCB_BUTTON_MASK_1;
  std::free(reply);
  return held;
}

std::optional<QStringList> X11DragEventSource::ownerTypes() const {
  if (!isAvailable()) return std::nullopt;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
  if (!reply) return std::nullopt;
  const xcb_window_t owner = reply->owner;
  std::free(reply);
  return owner == XCB_WINDOW_NONE ? std::nullopt : typeList(owner);
}

template <typename Ask>
auto X11DragEventSource::askOwner(Ask ask) const -> decltype(ask()) {
  if (!isAvailable() || silentOwnerCount_ == count_) return std::nullopt;
  QElapsedTimer waited;
  waited.start();
  auto answer = ask();
  if (!answer && waited.elapsed() >= ownerAnswerTimeoutMs) silentOwnerCount_ = count_;
  return answer;
}

std::optional<QStringList> X11DragEventSource::ownerTargets() const {
  return askOwner([] { return X11SelectionReader::targets(ownerAnswerTimeoutMs, dragSelection); });
}

std::optional<QByteArray> X11DragEventSource::ownerUriList() const {
  return askOwner([] {
    return X11SelectionReader::read(QStringLiteral("text/uri-list"), ownerAnswerTimeoutMs, dragSelection);
  });
}

}  // namespace velquin
