// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/PagePicture.h"

#include <QPainter>

#include "app/theme/Theme.h"

#include "app/review/FindingBox.h"
#include "app/review/ReviewModel.h"

namespace velquin {

PagePicture::PagePicture(ReviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("reviewPagePicture"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Replaces the picture and drops the scaled copy, so the next paint scales the new image afresh.
// The old boxes are deleted later by the event loop rather than at once, and new ones are built
// for every rectangle of every finding of the model's current page.
void PagePicture::display(const QImage& image) {
  image_ = image;
  scaled_ = QImage();
  for (FindingBox* box : boxes_) box->deleteLater();
  boxes_.clear();
  for (const Finding& finding : model_.currentPage().findings) {
    for (const NormalizedRect& rect : finding.boxes) {
      auto* box = new FindingBox(finding, rect, this);
      // The slot keeps only the finding's id and looks it up again on the page shown at click
      // time. When no finding of that page has the id, the click does nothing.
      connect(box, &QAbstractButton::clicked, this, [this, id = finding.id] {
        for (const Finding& candidate : model_.currentPage().findings) {
          if (candidate.id == id) return model_.toggleFinding(candidate);
        }
      });
      box->show();
      boxes_.push_back(box);
    }
  }
  // imageRect() needs image_, so the boxes are placed only after the image is set; the checked
  // states come from the model's selection for the file on show.
  updateChecks();
  placeBoxes();
  update();
}

void PagePicture::updateChecks() {
  for (FindingBox* box : boxes_) {
    box->setChecked(model_.selection().isSelected({model_.fileIndex(), box->finding().id}));
  }
}

// Example: a 1000×1400 image in a 500×500 widget fits as about 357×500, placed at x ≈ 71 and y 0.
// A null image or an empty widget gives an empty rectangle.
QRectF PagePicture::imageRect() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return {};
  const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return {QPointF((width() - fitted.width()) / 2, 0), fitted};
}

void PagePicture::placeBoxes() {
  const QRectF picture = imageRect();
  for (FindingBox* box : boxes_) {
    // boxFrame gets the box's rectangle within a picture of this width and height; it is then
    // shifted by the picture's offset in the widget.
    const QRectF frame = boxFrame(box->normalizedRect(), picture.width(), picture.height());
    box->setGeometry(frame.translated(picture.topLeft()).toRect());
  }
}

// Only the boxes move here; the scaled copy is rebuilt on the next paint, when its size no longer
// matches.
void PagePicture::resizeEvent(QResizeEvent*) { placeBoxes(); }

void PagePicture::paintEvent(QPaintEvent*) {
  const QRectF picture = imageRect();
  if (picture.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipPath(roundedRect(picture, 6));
  // Scaled straight to the screen's pixels, so that at a device pixel ratio above 1
  // the render's own detail is shown rather than an enlargement of a smaller copy.
  const qreal ratio = devicePixelRatioF();
  const QSize device = (picture.size() * ratio).toSize();
  // Example: a 357×500 picture at ratio 2 needs a 714×1000 copy. The copy is rebuilt only when
  // this size or the ratio changes. When the render already has that size, it is used as it is,
  // without scaling.
  if (scaled_.size() != device || scaled_.devicePixelRatio() != ratio) {
    scaled_ = image_.size() == device ? image_ : image_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(ratio);
  }
  painter.drawImage(picture.topLeft(), scaled_);
}

}  // namespace velquin
