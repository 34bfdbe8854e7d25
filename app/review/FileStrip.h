// SPDX-License-Identifier: GPL-3.0-or-later
// The row of file tiles above the preview of a batch of several files.
//
// One FileTile per document, 4 px apart, leading-aligned, in a 48 px high scroll
// area without bars whose mouse wheel scrolls sideways; the current tile is kept
// in view. A tile (58 x 44) shows the file's thumbnail filling a 52 x 38 frame, or
// its kind symbol until there is one, on white at 8 % clipped to radius 5, with a
// 2 px accent ring on the current file and a 1 px white 15 % border on the others,
// and in its top-right corner a badge with the number of chosen findings when there
// is at least one. Clicking a tile selects its file. The strip asks the model for
// thumbnails while it is shown and stops asking when it is hidden.
#pragma once

#include <QAbstractButton>
#include <QScrollArea>

#include <vector>

namespace velquin {

class ReviewModel;

class FileTile : public QAbstractButton {
 public:
  static constexpr QSize kSize{58, 44};

  FileTile(ReviewModel& model, int file, QWidget* parent = nullptr);

  int file() const { return file_; }
  void refresh();
  // The picture frame and the badge, in tile coordinates; no badge without a count.
  static QRectF pictureFrame();
  QRectF badgeRect() const;

  QSize sizeHint() const override { return kSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ReviewModel& model_;
  int file_;
};

class FileStrip : public QScrollArea {
 public:
  static constexpr int kHeight = 48;

  FileStrip(ReviewModel& model, QWidget* parent = nullptr);

  const std::vector<FileTile*>& tiles() const { return tiles_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void refreshTiles();
  void revealCurrent();

  ReviewModel& model_;
  std::vector<FileTile*> tiles_;
};

}  // namespace velquin
