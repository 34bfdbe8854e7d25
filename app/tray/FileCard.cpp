// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/FileCard.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"
#include "app/tray/FileDragSource.h"
#include "app/tray/FlightOverlay.h"

namespace velquin {
namespace {

// Vertical gap between the card and the name line.
constexpr qreal spacing = 5;
constexpr qreal labelSpacing = 1;
// Length of the label fade, in milliseconds.
constexpr int fadeMilliseconds = 200;

QFont nameFont() { return designFont(12, QFont::DemiBold); }
QFont captionFont() { return designFont(10.5); }

QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The curve starts fast and settles slowly, so the fade reaches most of its opacity early.
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

FileCard::FileCard(FileCardServices services, QWidget* space, double revealDelay, QWidget* parent)
    : QWidget(parent),
      services_(services),
      space_(space),
      revealDelay_(revealDelay),
      launch_([motion = &services.motion] { return motion->reduceMotion(); }),
      spinner_(new Spinner(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Fixed to its own hint, so layouts never stretch or squeeze the card.
  setFixedSize(sizeHint());
  // The spinner covers exactly the card rectangle.
  spinner_->setGeometry(cardRect().toRect());
  syncChildren();
  // Every ancestor up to and including `space` is watched. Moving, resizing or laying out any of
  // them shifts the card's place in `space` and reschedules the slot.
  for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    ancestor->installEventFilter(this);
    if (ancestor == space) break;
  }
  // Label reveal and the first slot measurement both start from construction.
  startReveal();
  scheduleSlotUpdate();
}

FileCard::~FileCard() {
  // The overlay is created on `space`, not on this card, so the card deletes it itself. The guard
  // skips an overlay already gone.
  if (overlay_) delete overlay_.data();
}

QSize FileCard::sizeHint() const {
  // Height is card, spacing, name line, label spacing and caption line, rounded up to whole
  // pixels.
  const qreal height = cardSize.height() + spacing + QFontMetricsF(nameFont()).height() +
                       labelSpacing + QFontMetricsF(captionFont()).height();
  return QSize(columnWidth, static_cast<int>(std::ceil(height)));
}

QRectF FileCard::cardRect() const {
  // The card is centred across the column and sits at its top.
  return QRectF((columnWidth - cardSize.width()) / 2.0, 0, cardSize.width(), cardSize.height());
}

void FileCard::setImage(QImage image) {
  image_ = std::move(image);
  syncChildren();
  update();
}

void FileCard::setName(QString name) {
  name_ = std::move(name);
  update();
}

void FileCard::setCaption(QString caption) {
  caption_ = std::move(caption);
  update();
}

void FileCard::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  update();
}

void FileCard::setFlight(std::optional<QPointF> flight) {
  launch_.setFlight(flight);
  fly();
  scheduleSlotUpdate();
}

void FileCard::setDragSource(std::optional<std::filesystem::path> path, QImage image,
                             std::function<void(bool)> onDragChange, std::function<bool()> fileCheck) {
  // No path means no drag source: any existing one is deleted.
  if (!path) {
    delete dragSource_;
    dragSource_ = nullptr;
    return;
  }
  // The drag source is created once and reused, placed over the card rectangle.
  if (dragSource_ == nullptr) {
    dragSource_ = new FileDragSource(services_.dragStarter, this);
    dragSource_->setGeometry(cardRect().toRect());
    dragSource_->show();
  }
  dragSource_->setFile(std::move(path));
  dragSource_->setImage(std::move(image));
  dragSource_->setOnDragChange(std::move(onDragChange));
  dragSource_->setFileCheck(std::move(fileCheck));
  // Raised so it lies above the card's other children.
  dragSource_->raise();
}

void FileCard::setLabelsOpacity(qreal opacity) {
  labelsOpacity_ = opacity;
  update();
}

// While an overlay is in flight it draws the card, so the card itself is not drawn.
bool FileCard::cardDrawn() const { return launch_.visible() && overlay_.isNull(); }

QString FileCard::shownName() const {
  // Names are shortened in the middle and captions at their end, both to the column's width.
  return QFontMetricsF(nameFont()).elidedText(name_, Qt::ElideMiddle, columnWidth);
}

QString FileCard::shownCaption() const {
  return QFontMetricsF(captionFont()).elidedText(caption_, Qt::ElideRight, columnWidth);
}

void FileCard::paintCard(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  fillRoundedRect(painter, rect, 10, white(0.07));
  if (!image_.isNull()) {
    // The picture is inset 7 px and fitted with its aspect ratio kept. It is centred, and clipped
    // to 4 px corners.
    const QRectF inner = rect.adjusted(7, 7, -7, -7);
    // deviceIndependentSize compares high-density thumbnails by their logical size.
    QSizeF fitted = image_.deviceIndependentSize();
    fitted.scale(inner.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(inner.center());
    painter.save();
    painter.setClipPath(roundedRect(target, 4));
    painter.drawImage(target, image_);
    painter.restore();
  }
  QPen border(highlighted_ ? [] { QColor c = accentColor(); c.setAlphaF(0.75); return c; }()
                           : white(0.12));
  border.setWidthF(1);
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  // The border is inset half a pixel so its 1 px stroke stays inside the rect. The 9.5 radius
  // follows the fill's 10 px corners.
  painter.drawPath(roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
  painter.restore();
}

void FileCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (cardDrawn()) paintCard(painter, cardRect());
  // Before the reveal the opacity is 0, and no label is drawn at all.
  if (labelsOpacity_ <= 0) return;
  painter.setOpacity(labelsOpacity_);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal nameHeight = QFontMetricsF(nameFont()).height();
  const QRectF nameRect(0, cardSize.height() + spacing, columnWidth, nameHeight);
  painter.setFont(nameFont());
  painter.setPen(Qt::white);
  painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, shownName());
  const QRectF captionRect(0, nameRect.bottom() + labelSpacing, columnWidth,
                           QFontMetricsF(captionFont()).height());
  painter.setFont(captionFont());
  QColor captionColor = white(0.45);
  if (highlighted_) {
    // A highlighted card's caption takes the accent colour.
    captionColor = accentColor();
  }
  painter.setPen(captionColor);
  painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, shownCaption());
}

void FileCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The slot is measured again when the card is shown.
  scheduleSlotUpdate();
}

void FileCard::startReveal() {
  // A zero or negative delay shows the labels at once, with no fade.
  if (revealDelay_ <= 0) {
    labelsShown_ = true;
    setLabelsOpacity(1);
    return;
  }
  // With reduced motion the fade still runs, but without the wait.
  const double wait = services_.motion.reduceMotion() ? 0 : revealDelay_;
  services_.scheduler.after(wait, this, [this] { revealLabels(); });
}

void FileCard::revealLabels() {
  labelsShown_ = true;
  // The animation is owned by the card and deletes itself when done. It starts from the current
  // opacity.
  auto* fade = new QPropertyAnimation(this, "labelsOpacity", this);
  fade->setDuration(fadeMilliseconds);
  fade->setStartValue(labelsOpacity_);
  fade->setEndValue(1.0);
  fade->setEasingCurve(easeOut());
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FileCard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
      event->type() == QEvent::LayoutRequest) {
    scheduleSlotUpdate();
  }
  // The events are only observed, never consumed.
  return QWidget::eventFilter(watched, event);
}

void FileCard::scheduleSlotUpdate() {
  // Coalesces: any number of ancestor events in one pass lead to one queued updateSlot.
  if (slotUpdatePending_) return;
  slotUpdatePending_ = true;
  QMetaObject::invokeMethod(this, [this] { updateSlot(); }, Qt::QueuedConnection);
}

void FileCard::updateSlot() {
  slotUpdatePending_ = false;
  // Laid out inside `space`, though `space` itself may be hidden for a moment.
  if (!space_ || !isVisibleTo(space_.data())) return;
  const QRectF card = cardRect();
  const QPointF topLeft = mapTo(space_.data(), card.topLeft().toPoint());
  launch_.setSlot(QRectF(topLeft, card.size()));
  fly();
}

void FileCard::fly() {
  // A flight starts once per trigger value; flownTrigger_ keeps the last one flown so repeated
  // calls do not relaunch it.
  if (launch_.trigger() != flownTrigger_ && space_) {
    flownTrigger_ = launch_.trigger();
    const qreal ratio = devicePixelRatioF();
    // The picture is rendered at the device pixel ratio, so at ratio 2 the card gets twice the
    // pixels in each direction and stays sharp in flight.
    QImage picture((QSizeF(cardSize) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      paintCard(painter, QRectF(QPointF(), cardSize));
    }
    overlay_ = new FlightOverlay(space_.data(), launch_.slot()->center(), launch_.start(),
                                 std::move(picture), [this] {
                                   overlay_ = nullptr;
                                   syncChildren();
                                   update();
                                 });
  }
  syncChildren();
  update();
}

void FileCard::syncChildren() {
  // The spinner shows only while there is no picture and the card itself is drawn.
  spinner_->setVisible(image_.isNull() && cardDrawn());
}

}  // namespace velquin
