// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/DragStarter.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace velquin {

Qt::DropAction QtDragStarter::start(QWidget* source, const DragRequest& request) {
  // Qt deletes the drag once it is over (on X11 only after the target has read the
  // data, which may be after exec() returns). Until then the window keeps it, not
  // the source, which the drag loop may delete.
  auto* drag = new QDrag(source);
  drag->setParent(source->window());
  auto* mime = new QMimeData;
  mime->setUrls(request.urls);
  drag->setMimeData(mime);
  if (!request.image.isNull()) {
    drag->setPixmap(QPixmap::fromImage(request.image));
    drag->setHotSpot(request.hotSpot);
  }
  return drag->exec(request.actions, request.defaultAction);
}

DragStarter& qtDragStarter() {
  static QtDragStarter starter;
  return starter;
}

}  // namespace velquin
