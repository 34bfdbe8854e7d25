// SPDX-License-Identifier: GPL-3.0-or-later
// The centre of the review: the page on show as text, as a picture or, while its
// image is not there yet, as a spinner.
//
// Text-based documents show TextPreview; other pages show PagePicture once the
// model holds their image, else a Spinner. The preview asks the model to load the
// page when it is shown and whenever the file or page on show changes. Changes of
// the model only mark the preview dirty; one refresh runs when control returns to
// the event loop, however many changes came.
#pragma once

#include <QWidget>

#include <optional>

#include "app/review/PageKey.h"

class QStackedLayout;

namespace velquin {

class PagePicture;
class ReviewModel;
class Spinner;
class TextPreview;

class PagePreview : public QWidget {
 public:
  PagePreview(ReviewModel& model, QWidget* parent = nullptr);

  TextPreview* textPreview() const { return text_; }
  PagePicture* picture() const { return picture_; }
  Spinner* spinner() const { return spinner_; }
  QWidget* currentContent() const;

  // Runs a pending refresh now.
  void refreshNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRefresh();
  void pageChanged();

  ReviewModel& model_;
  QStackedLayout* stack_;
  TextPreview* text_;
  PagePicture* picture_;
  Spinner* spinner_;
  bool dirty_ = false;
  std::optional<PageKey> pictureKey_;
  qint64 pictureImage_ = 0;
};

}  // namespace velquin
