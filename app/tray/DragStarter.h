// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a drag of files out of the program.
//
// start() blocks in the platform's nested drag loop until the drop or the cancel
// and returns the action the target took. The request carries the file URLs, the
// picture dragged under the pointer (its logical size already the one to show),
// the hot spot in that picture and the actions offered. QtDragStarter runs a QDrag;
// tests hand in a double that records the request.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QUrl>

class QWidget;

namespace velquin {

struct DragRequest {
  QList<QUrl> urls;
  QImage image;
  QPoint hotSpot;
  Qt::DropActions actions = Qt::CopyAction;
  Qt::DropAction defaultAction = Qt::CopyAction;
};

class DragStarter {
 public:
  virtual ~DragStarter() = default;
  virtual Qt::DropAction start(QWidget* source, const DragRequest& request) = 0;
};

class QtDragStarter final : public DragStarter {
 public:
  Qt::DropAction start(QWidget* source, const DragRequest& request) override;
};

// The program's one real drag starter.
DragStarter& qtDragStarter();

}  // namespace velquin
