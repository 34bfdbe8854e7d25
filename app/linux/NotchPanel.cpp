// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotchPanel.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "app/core/NotchModel.h"
#include "app/notch/DesignCoordinates.h"
#include "app/notch/PanelInputRegion.h"
#include "app/linux/NotchDropView.h"
#include "app/linux/X11WindowShape.h"
#include "app/views/NotchContentView.h"

namespace velquin {
namespace {

constexpr Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;

// The radius applies to all four corners. For bottom-only corners, uniting with a plain rectangle
// over the upper half squares the top two; a 200x40 rect gets a 200x20 top piece.
QPainterPath catcherPath(const QRectF& rect, double radius, CatcherShape::Corners corners) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  if (corners == CatcherShape::Corners::bottom) {
    // Square top corners: the upper half joins the rounded shape.
    QPainterPath top;
    top.addRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2));
    path = path.united(top);
  }
  return path;
}

}  // namespace

NotchPanel::NotchPanel(NotchModel& model, const MotionPreference& motion)
    : QWidget(nullptr, panelFlags), model_(model), content_(new NotchContentView(model, motion, this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The panel is never the active window, and Qt shows tooltips only there unless
  // asked to show them always.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setAcceptDrops(true);
  setFocusPolicy(Qt::NoFocus);
  winId();
  windowHandle()->installEventFilter(this);
  connect(&model_, &NotchModel::phaseChanged, this, [this] {
    // A hidden panel that is ordered front may have to be mapped once the phase leaves idle;
    // otherwise only the input region is redone.
    if (isHidden() && ordered_ && !closed_) updateMapping();
    else updateShape();
  });
  standIn_.keepAbove(static_cast<xcb_window_t>(winId()));
  standIn_.onHover = [this](bool inside) {
    if (onHover && !closed_) onHover(inside);
  };
  standIn_.onCompositorChange = [this] { updateMapping(); };
  standIn_.onPress = [this] {
    if (onMouseDown && !closed_) onMouseDown();
  };
  content_->onReviewFocus = [this](bool reviewShown) {
    if (reviewShown) takeKeyboardFocus();
    else returnKeyboardFocus();
  };
  // Starts at the zone of the model's geometry with the default catcher shape, so the window has a
  // frame and input region before it is first shown.
  applyFrame(model_.geometry().zone(), catcher_);
}

void NotchPanel::takeKeyboardFocus() {
  // After close, or without a native window, nothing is lent.
  if (!closed_ && windowHandle() != nullptr) focusLoan_.take(*windowHandle());
}

void NotchPanel::returnKeyboardFocus() { focusLoan_.giveBack(); }

NotchPanel::~NotchPanel() = default;

void NotchPanel::applyFrame(const ScreenRect& frame, const CatcherShape& catcher) {
  frame_ = frame;
  catcher_ = catcher;
  setGeometry(DesignCoordinates::toQt(frame).toRect());
  updateShape();
  update();
}

void NotchPanel::setCatcherOpacity(double opacity) {
  catcherOpacity_ = opacity;
  update();
  // Opacity feeds restsUnseen, so whether the panel is mapped is decided again.
  updateMapping();
}

void NotchPanel::orderFront() {
  ordered_ = true;
  updateMapping();
}

void NotchPanel::orderOut() {
  ordered_ = false;
  standIn_.release();
  hide();
}

void NotchPanel::close() {
  // The focus goes back while the window still exists, before the panel is marked closed.
  returnKeyboardFocus();
  closed_ = true;
  ordered_ = false;
  standIn_.release();
  QWidget::close();
}

bool NotchPanel::hasCompositor() const { return X11WindowShape::compositorRuns(); }

void NotchPanel::updateMapping() {
  if (!ordered_ || closed_) return;
  updateShape();
  if (restsUnseen()) {
    hide();
    standIn_.standAt(inputRegionOnScreen());
    return;
  }
  show();
  raise();
  standIn_.release();
}

bool NotchPanel::restsUnseen() const {
  // Example: opacity 0.02 in idle with no compositor gives true; at opacity 1, or in any other
  // phase, the panel is shown.
  return catcherOpacity_ < 1 && model_.phase().kind() == NotchPhase::Kind::idle && !hasCompositor();
}

std::vector<QRect> NotchPanel::inputRegionOnScreen() const {
  const double ratio = devicePixelRatioF();
  const QPointF origin = QPointF(geometry().topLeft()) * ratio;
  std::vector<QRect> rects;
  for (const QRectF& rect : inputRegion_)
    rects.push_back(QRectF(origin + rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect());
  return rects;
}

void NotchPanel::updateShape() {
  inputRegion_ = PanelInputRegion::of(model_.geometry(), model_.phase(), frame_);
  QWindow& window = *windowHandle();
  X11WindowShape::setInputRegion(window, inputRegion_);
  // With a compositor the bounding shape is cleared, so the whole window is drawn and its
  // translucent pixels blend.
  X11WindowShape::setBoundingRegion(window, hasCompositor() ? std::nullopt : std::optional(inputRegion_));
  if (standIn_.isStanding()) standIn_.standAt(inputRegionOnScreen());
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress && !closed_) {
    const auto* press = static_cast<QMouseEvent*>(event);
    // Returning true consumes the press before any child widget sees it.
    if (press->button() == Qt::LeftButton && onMouseDown && onMouseDown()) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void NotchPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor black(Qt::black);
  black.setAlphaF(static_cast<float>(catcherOpacity_));
  // panelLocal turns the catcher's design frame into window-local coordinates using the frame's
  // height.
  painter.fillPath(catcherPath(DesignCoordinates::panelLocal(catcher_.frame, frame_.height), catcher_.cornerRadius,
                               catcher_.corners),
                   black);
}

void NotchPanel::resizeEvent(QResizeEvent*) { content_->setGeometry(rect()); }

void NotchPanel::enterEvent(QEnterEvent*) {
  if (onHover && !closed_) onHover(true);
}

void NotchPanel::leaveEvent(QEvent*) {
  if (onHover && !closed_) onHover(false);
}

void NotchPanel::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> files = NotchDropView::fileURLs(event->mimeData());
  // A non-null source means the drag started in this program.
  if (closed_ || !NotchDropView::accepts(event->source() != nullptr, files, shouldAccept)) {
    event->ignore();
    return;
  }
  if (onEnter) onEnter();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void NotchPanel::dragMoveEvent(QDragMoveEvent* event) {
  const QList<QUrl> files = NotchDropView::fileURLs(event->mimeData());
  if (closed_ || !NotchDropView::accepts(event->source() != nullptr, files, shouldAccept)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void NotchPanel::dragLeaveEvent(QDragLeaveEvent*) {
  if (onExit && !closed_) onExit();
}

void NotchPanel::dropEvent(QDropEvent* event) {
  const QList<QUrl> files = NotchDropView::fileURLs(event->mimeData());
  // The drop passes no shouldAccept, so the zone's answer is only asked on enter and move; onDrop
  // decides the drop.
  const bool taken = !closed_ && NotchDropView::accepts(event->source() != nullptr, files, {}) && onDrop &&
                     onDrop(files);
  // The source hears the action with the answer: a refused drop is no copy.
  event->setDropAction(taken ? Qt::CopyAction : Qt::IgnoreAction);
  event->setAccepted(taken);
}

}  // namespace velquin
