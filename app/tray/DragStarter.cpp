// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/DragStarter.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace velquin {

Qt::DropAction QtDragStarter::start(QWidget* source, const DragRequest& request) {
  // Owned by the source and released by Qt: on X11 the drop's data is still served
  // after exec() returns, from this object.
  auto* drag = new QDrag(source);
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
