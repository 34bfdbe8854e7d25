// SPDX-License-Identifier: GPL-3.0-or-later
// A 200×200 window at (100, 100) whose press-and-move starts a drag of:
//   drag-source files PATH...     the files as file URLs, and their paths as text,
//                                 as file managers offer them (enough types for
//                                 the source to publish its type list)
//   drag-source text              a text in four types (no file type among them)
//   drag-source mixed PATH        one file URL and an http URL
//   drag-source custom            one custom type only (no type list published)
//   drag-source urls URL...       the given file URLs (percent-encoded, taken as
//                                 they are) and their text: a type list published
//   drag-source url URL...        the given URLs alone: three types, so Qt
//                                 publishes no type list and answers conversions
//                                 only at the time of its last position message
//   drag-source selection URL...  no drag protocol at all: the window takes the
//                                 drag selection without publishing a type list,
//                                 as a toolkit offering three types or fewer does,
//                                 and answers conversions to TARGETS and
//                                 text/uri-list (the given URLs) at any time; the
//                                 release prints "drag 0"
//   drag-source silent            as selection, but never answers a conversion
// Prints "ready X Y" (the window's centre on screen) once the window is shown,
// "action ACTION" whenever the answer of the target under the pointer changes what
// a release would do (the drop action's number, 0 when it would cancel; a drag
// with the protocol only), then "drag ACTION" when a drag ends: the drop action's
// number, 0 when refused. Qt's own answer is the action the target offered before
// the drop, even for a drop the target then turns down; so once a drop was sent,
// ACTION is the one the target names in its XdndFinished (None, 0, for a refused
// drop), waited for up to 10 s (Qt's answer when none comes).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

QMimeData* payload(const QStringList& arguments) {
  auto* data = new QMimeData;
  const QString kind = arguments.value(1);
  if (kind == QLatin1String("text")) {
    data->setText(QStringLiteral("some dragged text"));
    data->setHtml(QStringLiteral("<b>some dragged text</b>"));
    data->setData(QStringLiteral("application/x-velquin-one"), "1");
    data->setData(QStringLiteral("application/x-velquin-two"), "2");
    return data;
  }
  if (kind == QLatin1String("custom")) {
    data->setData(QStringLiteral("application/x-velquin-custom"), "custom");
    return data;
  }
  QList<QUrl> urls;
  if (kind == QLatin1String("urls") || kind == QLatin1String("url")) {
    for (const QString& url : arguments.mid(2)) urls << QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode);
    data->setUrls(urls);
    if (kind == QLatin1String("urls")) data->setText(arguments.mid(2).join(QLatin1Char('\n')));
    return data;
  }
  for (const QString& path : arguments.mid(2)) urls << QUrl::fromLocalFile(path);
  if (kind == QLatin1String("mixed")) urls << QUrl(QStringLiteral("https://example.org/page"));
  data->setUrls(urls);
  if (kind == QLatin1String("files")) data->setText(arguments.mid(2).join(QLatin1Char('\n')));
  return data;
}

xcb_connection_t* connection() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_atom_t atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

// The X event a native event filter was handed, when it is of `responseType`.
template <typename Event>
const Event* xcbEvent(const QByteArray& type, void* message, std::uint8_t responseType) {
  if (type != "xcb_generic_event_t") return nullptr;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != responseType) return nullptr;
  return reinterpret_cast<const Event*>(event);
}

// Owns XdndSelection for `window` and answers its conversions with the URI list.
class SelectionOwner final : public QAbstractNativeEventFilter {
 public:
  SelectionOwner(xcb_window_t window, QByteArray uriList, bool answers)
      : window_(window), uriList_(std::move(uriList)), answers_(answers) {
    selection_ = atom("XdndSelection");
    targets_ = atom("TARGETS");
    uriListAtom_ = atom("text/uri-list");
    xcb_set_selection_owner(connection(), window_, selection_, XCB_CURRENT_TIME);
    xcb_flush(connection());
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* request = xcbEvent<xcb_selection_request_event_t>(type, message, XCB_SELECTION_REQUEST);
    if (request == nullptr || request->selection != selection_) return false;
    if (!answers_) return true;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = XCB_ATOM_NONE;
    if (request->target == targets_) {
      const xcb_atom_t offered[] = {targets_, uriListAtom_};
      xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                          XCB_ATOM_ATOM, 32, 2, offered);
      notify.property = request->property;
    } else if (request->target == uriListAtom_) {
      xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                          uriListAtom_, 8, static_cast<std::uint32_t>(uriList_.size()), uriList_.constData());
      notify.property = request->property;
    }
    xcb_send_event(connection(), 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection());
    return true;
  }

 private:
  xcb_window_t window_;
  QByteArray uriList_;
  bool answers_;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  xcb_atom_t targets_ = XCB_ATOM_NONE;
  xcb_atom_t uriListAtom_ = XCB_ATOM_NONE;
};

// Records the action a drop target names in its XdndFinished.
class FinishWatch final : public QAbstractNativeEventFilter {
 public:
  FinishWatch() {
    finished_ = atom("XdndFinished");
    copy_ = atom("XdndActionCopy");
    move_ = atom("XdndActionMove");
    link_ = atom("XdndActionLink");
  }

  void reset() { answer_.reset(); }
  const std::optional<Qt::DropAction>& answer() const { return answer_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* client = xcbEvent<xcb_client_message_event_t>(type, message, XCB_CLIENT_MESSAGE);
    if (client == nullptr || client->type != finished_) return false;
    const xcb_atom_t action = client->data.data32[2];
    answer_ = action == copy_   ? Qt::CopyAction
              : action == move_ ? Qt::MoveAction
              : action == link_ ? Qt::LinkAction
                                : Qt::IgnoreAction;
    return false;
  }

 private:
  xcb_atom_t finished_ = XCB_ATOM_NONE;
  xcb_atom_t copy_ = XCB_ATOM_NONE;
  xcb_atom_t move_ = XCB_ATOM_NONE;
  xcb_atom_t link_ = XCB_ATOM_NONE;
  std::optional<Qt::DropAction> answer_;
};

class Source final : public QWidget {
 public:
  explicit Source(QStringList arguments) : arguments_(std::move(arguments)) {
    QCoreApplication::instance()->installNativeEventFilter(&finish_);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
    start_ = event->position().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_ || (event->position().toPoint() - start_).manhattanLength() < 4) return;
    pressed_ = false;
    const QString kind = arguments_.value(1);
    if (kind == QLatin1String("selection") || kind == QLatin1String("silent")) {
      QByteArray uriList;
      for (const QString& url : arguments_.mid(2)) uriList += url.toLatin1() + "\r\n";
      owner_ = std::make_unique<SelectionOwner>(static_cast<xcb_window_t>(winId()), uriList,
                                                kind == QLatin1String("selection"));
      QCoreApplication::instance()->installNativeEventFilter(owner_.get());
      selecting_ = true;
      return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(payload(arguments_));
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
      std::printf("action %d\n", static_cast<int>(action));
      std::fflush(stdout);
    });
    finish_.reset();
    Qt::DropAction action = drag->exec(Qt::CopyAction);
    if (action != Qt::IgnoreAction) {
      QDeadlineTimer deadline(10000);
      while (!finish_.answer() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      }
      action = finish_.answer().value_or(action);
    }
    std::printf("drag %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    pressed_ = false;
    if (!selecting_) return;
    selecting_ = false;
    std::printf("drag 0\n");
    std::fflush(stdout);
  }
  // The first paint comes once the server shows the window.
  void paintEvent(QPaintEvent*) override {
    if (announced_) return;
    announced_ = true;
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
    std::printf("ready %d %d\n", centre.x(), centre.y());
    std::fflush(stdout);
  }

 private:
  QStringList arguments_;
  bool pressed_ = false;
  bool announced_ = false;
  bool selecting_ = false;
  std::unique_ptr<SelectionOwner> owner_;
  FinishWatch finish_;
  QPoint start_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Source window(QApplication::arguments());
  window.setWindowTitle(QStringLiteral("drag-source"));
  window.setGeometry(100, 100, 200, 200);
  window.show();
  return QApplication::exec();
}
