// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/DragStarter.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace velquin {

Qt::DropAction QtDragStarter::start(QWidget* source, const DragRequest& request) {
  // Not owned by the source: the drag loop may delete the source before it returns.
  std::unique_ptr<QDrag> drag(new QDrag(source));
  drag->setParent(nullptr);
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
