// SPDX-License-Identifier: GPL-3.0-or-later
// A transparent widget that lets the user drag a file out of the program.
//
// A press remembers its point; moving 3 px or more (straight-line distance) from it
// starts one drag of the file's URL, offered for copying only, with the picture
// (or, when there is none, the file's icon) fitted into 72 x 72 and held at its
// centre. A press, move or release is accepted and never passed on. Nothing starts
// without a file, nor when the file check (if set) answers, as the drag is about
// to start, that the file at the path is no longer the one to drag. onDragChange
// is called with true just before the drag and with false once it has ended,
// exactly once each per drag, also when the widget is deleted during the drag
// (the drag loop runs events).
#pragma once

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/tray/DragGesture.h"
#include "app/tray/DragStarter.h"

namespace velquin {

class FileDragSource final : public QWidget {
 public:
  explicit FileDragSource(DragStarter& starter, QWidget* parent = nullptr);

  void setFile(std::optional<std::filesystem::path> path) { path_ = std::move(path); }
  void setImage(QImage image) { image_ = std::move(image); }
  void setOnDragChange(std::function<void(bool)> onDragChange) { onDragChange_ = std::move(onDragChange); }
  void setFileCheck(std::function<bool()> check) { fileCheck_ = std::move(check); }

  const std::optional<std::filesystem::path>& file() const { return path_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void startDrag();

  DragStarter& starter_;
  DragGesture gesture_;
  std::optional<std::filesystem::path> path_;
  QImage image_;
  std::function<void(bool)> onDragChange_;
  std::function<bool()> fileCheck_;
};

}  // namespace velquin
