// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/FileDragSource.h"

#include <QMouseEvent>
#include <QPointer>

#include <cmath>

#include "app/platform/FileIcon.h"
#include "app/platform/FileUrls.h"

namespace velquin {

FileDragSource::FileDragSource(DragStarter& starter, QWidget* parent)
    : QWidget(parent), starter_(starter) {
  // Qt does not fill this widget's background, so whatever lies beneath it shows through.
  setAttribute(Qt::WA_NoSystemBackground);
}

void FileDragSource::mousePressEvent(QMouseEvent* event) {
  gesture_.press(event->position());
  event->accept();
}

void FileDragSource::mouseReleaseEvent(QMouseEvent* event) {
  gesture_.release();
  event->accept();
}

void FileDragSource::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // The file check is asked only after the gesture has crossed its threshold with a file set, so
  // it runs once, just as the drag is about to start.
  if (gesture_.move(event->position(), path_.has_value()) && (!fileCheck_ || fileCheck_())) {
    startDrag();
  }
}

void FileDragSource::startDrag() {
  // path_ holds a value here because the gesture fires only when told a file is set; the local
  // copy is what the rest of the drag uses.
  const std::filesystem::path path = *path_;
  QImage picture = image_.isNull() ? fileIcon(path) : image_;
  const QSizeF logical = picture.deviceIndependentSize();
  const QSizeF shown = dragImageSize(logical.width(), logical.height());
  const qreal ratio = picture.devicePixelRatio();
  DragRequest request;
  request.urls = {fileURL(path)};
  // When the fitted size is empty, the request carries no image and no hot spot.
  if (!shown.isEmpty()) {
    // The pixel size is the logical size times the device pixel ratio, rounded and at least 1; 72
    // x 48 at ratio 2 becomes 144 x 96, and setting the ratio back keeps it 72 x 48 on screen.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(shown.width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(shown.height() * ratio))));
    request.image = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    request.image.setDevicePixelRatio(ratio);
    // The hot spot is the centre in logical pixels, truncated: 72 x 48 gives (36, 24).
    request.hotSpot = QPoint(static_cast<int>(shown.width() / 2), static_cast<int>(shown.height() / 2));
  }

  // The drag loop runs events: expiry or Remove may delete this widget meanwhile.
  const std::function<void(bool)> onDragChange = onDragChange_;
  const QPointer<FileDragSource> self(this);
  if (onDragChange) onDragChange(true);
  starter_.start(this, request);
  // The gesture is reset only if the widget survived the drag loop; the local copy of onDragChange
  // is still called either way.
  if (self) self->gesture_.release();
  if (onDragChange) onDragChange(false);
}

}  // namespace velquin
