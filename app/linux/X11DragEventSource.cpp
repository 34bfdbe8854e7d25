// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11DragEventSource.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QElapsedTimer>

#include <cstdlib>

#include "app/linux/X11SelectionReader.h"

namespace velquin {
namespace {

constexpr char dragSelection[] = "XdndSelection";

}  // namespace

X11DragEventSource::X11DragEventSource(QObject* parent) : QObject(parent) {
  // Each early return leaves the members set after it at their initial values, so later calls see
  // the feature as absent.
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
  // XFixes event codes are offsets from the extension's first_event.
  xfixesEvent_ = extension->first_event;
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection_, &xcb_input_id);
  if (!xinput || !xinput->present) return;
  // Raw events reach the root window during grabs from version 2.1 on.
  xcb_input_xi_query_version_reply_t* xi =
      xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
  // When xinputOpcode_ stays 0, raw motion is never selected or matched, and askTimes then holds
  // only CurrentTime.
  if (xi && (xi->major_version > 2 || (xi->major_version == 2 && xi->minor_version >= 1))) {
    xinputOpcode_ = xinput->major_opcode;
  }
  std::free(xi);
}

X11DragEventSource::~X11DragEventSource() { notifier_.reset(); }

// The callback is replaced even when the source is unavailable or already started. A second
// start() does not select events twice.
void X11DragEventSource::start(Changed changed) {
  changed_ = std::move(changed);
  if (!isAvailable() || notifier_) return;
  xcb_xfixes_select_selection_input(connection_, root_, selection_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  selectRawMotion(true);
  // The selections must reach the server before the notifier waits on the socket for their events.
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
  // Events read while answering an earlier request wait in xcb's queue.
  readEvents();
}

void X11DragEventSource::stop() {
  if (!notifier_) return;
  notifier_.reset();
  // A zero mask withdraws the selection-owner notifications selected in start().
  xcb_xfixes_select_selection_input(connection_, root_, selection_, 0);
  selectRawMotion(false);
  xcb_flush(connection_);
  changed_ = nullptr;
  // The kept motion times are dropped so that a later start does not ask with stale times.
  motionTimes_.clear();
}

void X11DragEventSource::selectRawMotion(bool on) {
  if (xinputOpcode_ == 0) return;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t mask;
  } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
  xcb_input_xi_select_events(connection_, root_, 1, &select.head);
}

void X11DragEventSource::readEvents() {
  // Every queued event is drained on each activation, because the notifier fires only for new
  // socket data.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // 0x7f removes the bit that marks an event sent by another client.
    if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
      const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
      if (xinputOpcode_ != 0 && generic->extension == xinputOpcode_ && generic->event_type == XCB_INPUT_RAW_MOTION) {
        motionTimes_.push_back(reinterpret_cast<const xcb_input_raw_motion_event_t*>(event)->time);
        // Only the newest motionTimesKept times are kept, and the oldest is dropped first.
        if (motionTimes_.size() > motionTimesKept) motionTimes_.pop_front();
      }
    } else if ((event->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
      // An owner of None means the drag selection was cleared, so it starts no new drag and leaves
      // count_ unchanged.
      if (notify->selection == selection_ && notify->owner != XCB_WINDOW_NONE) {
        ++count_;
        DragSelectionChange change{isQtConnectionWindow(notify->owner), typeList(notify->owner)};
        if (changed_) changed_(change);
      }
    }
    // xcb events are malloc'd and must be freed with free(), including those that are ignored.
    std::free(event);
  }
}

std::optional<QStringList> X11DragEventSource::typeList(xcb_window_t owner) const {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, owner, typeListAtom_, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!reply) return std::nullopt;
  std::optional<QStringList> types;
  // A missing property or one of another type or format gives nullopt, not an empty list.
  if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    types.emplace();
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, and format 32 means four bytes per atom.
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
  // Button 1 in the pointer's modifier mask is the left button.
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
  // The owner's window is looked up and freed before its type list is fetched.
  return owner == XCB_WINDOW_NONE ? std::nullopt : typeList(owner);
}

template <typename Ask>
auto X11DragEventSource::askOwner(Ask ask) const -> decltype(ask()) {
  if (!isAvailable()) return std::nullopt;
  // The counter of unanswered asks is reset once per new owner. For example, when count_ moves
  // from 3 to 4, the first ask after that starts from zero.
  if (askedOwnerCount_ != count_) {
    askedOwnerCount_ = count_;
    unansweredAsks_ = 0;
  }
  // Once the limit is reached, no more asks go out until the next owner change, so a silent owner
  // costs only a bounded number of time-outs.
  if (unansweredAsks_ >= ownerAsksUnanswered) return std::nullopt;
  QElapsedTimer waited;
  waited.start();
  auto answer = ask();
  // Only a failure that took the full time-out counts. A quick refusal does not.
  if (!answer && waited.elapsed() >= ownerAnswerTimeoutMs) ++unansweredAsks_;
  return answer;
}

std::vector<std::uint32_t> X11DragEventSource::askTimes() const {
  // CurrentTime comes first, then the kept motion times from newest to oldest. Motions at 100, 200
  // and 300 give {CurrentTime, 300, 200, 100}.
  std::vector<std::uint32_t> times{XCB_CURRENT_TIME};
  times.insert(times.end(), motionTimes_.rbegin(), motionTimes_.rend());
  return times;
}

std::optional<QStringList> X11DragEventSource::ownerTargets() const {
  // This reads the drag selection, not CLIPBOARD, and is limited by the same unanswered-ask guard
  // as ownerUriList.
  return askOwner([this] { return X11SelectionReader::targets(ownerAnswerTimeoutMs, dragSelection, askTimes()); });
}

std::optional<QByteArray> X11DragEventSource::ownerUriList() const {
  return askOwner([this] {
    return X11SelectionReader::read(QStringLiteral("text/uri-list"), ownerAnswerTimeoutMs, dragSelection,
                                    askTimes());
  });
}

}  // namespace velquin
