// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/PagePreview.h"

#include <QStackedLayout>
#include <QTimer>

#include "app/review/PagePicture.h"
#include "app/review/ReviewModel.h"
#include "app/review/TextPreview.h"
#include "app/theme/Spinner.h"

namespace velquin {

PagePreview::PagePreview(ReviewModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      stack_(new QStackedLayout(this)),
      text_(new TextPreview(model, this)),
      picture_(new PagePicture(model, this)),
      spinner_(new Spinner(this)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(text_);
  stack_->addWidget(picture_);
  stack_->addWidget(spinner_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // File and page changes ask the model for the new page's image as well as refreshing. Image and
  // selection changes only refresh.
  connect(&model_, &ReviewModel::fileIndexChanged, this, &PagePreview::pageChanged);
  connect(&model_, &ReviewModel::pageIndexChanged, this, &PagePreview::pageChanged);
  connect(&model_, &ReviewModel::pageImagesChanged, this, &PagePreview::scheduleRefresh);
  connect(&model_, &ReviewModel::selectionChanged, this, &PagePreview::scheduleRefresh);
  // Picks the first content at once. The page is not loaded until the preview is shown, so a
  // picture page starts on the spinner.
  refreshNow();
}

QWidget* PagePreview::currentContent() const { return stack_->currentWidget(); }

void PagePreview::showEvent(QShowEvent*) {
  model_.loadCurrentPage();
  scheduleRefresh();
}

void PagePreview::pageChanged() {
  model_.loadCurrentPage();
  scheduleRefresh();
}

// Calls made before the queued refresh runs add nothing. refreshNow() clears dirty_, so after a
// direct refreshNow() the queued call finds nothing to do.
void PagePreview::scheduleRefresh() {
  if (dirty_) return;
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) refreshNow();
  });
}

void PagePreview::refreshNow() {
  dirty_ = false;
  if (isTextBased(model_.currentDocument().kind)) {
    text_->refresh();
    stack_->setCurrentWidget(text_);
    return;
  }
  const QImage* image = model_.currentPageImage();
  if (image == nullptr) {
    stack_->setCurrentWidget(spinner_);
    return;
  }
  // The picture is rebuilt only for another page or another image, told apart by QImage::cacheKey.
  // Otherwise only the checked states are updated, which keeps the boxes and the scaled copy.
  // pictureKey_ starts empty, so the first image is always displayed.
  if (pictureKey_ != model_.currentKey() || pictureImage_ != image->cacheKey()) {
    picture_->display(*image);
    pictureKey_ = model_.currentKey();
    pictureImage_ = image->cacheKey();
  } else {
    picture_->updateChecks();
  }
  stack_->setCurrentWidget(picture_);
}

}  // namespace velquin
