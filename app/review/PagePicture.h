// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered page on show with a box over every located finding.
//
// The image is fitted into the widget with its aspect kept, placed at the top and
// centred across, smoothly scaled straight to the screen's own pixels (the device
// pixel ratio counted, so a render larger than the drawn size keeps its detail)
// and clipped to a rounded rectangle (radius 6).
// One FindingBox per rectangle of each finding of the page, in the page's finding
// order; a click on a box toggles its finding in the model. Boxes are placed on
// every resize and their checked state follows the selection. Its object name is
// "reviewPagePicture".
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

namespace velquin {

class FindingBox;
class ReviewModel;

class PagePicture : public QWidget {
 public:
  PagePicture(ReviewModel& model, QWidget* parent = nullptr);

  // Shows `image` with the boxes of the model's current page.
  void display(const QImage& image);
  void updateChecks();
  // Where the image lies in the widget.
  QRectF imageRect() const;
  const QImage& image() const { return image_; }
  const std::vector<FindingBox*>& boxes() const { return boxes_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBoxes();

  ReviewModel& model_;
  QImage image_;
  QImage scaled_;  // image_ at its drawn size in device pixels, scaled once per size
  std::vector<FindingBox*> boxes_;
};

}  // namespace velquin
