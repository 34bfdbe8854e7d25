// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a text-based page on show, with every finding marked.
//
// A read-only, non-interactive QTextEdit (wrapped, vertical bar as needed) in the
// fixed font at 11 px, white at 85 %, padded 10 px, on white at 6 % with radius-6
// corners. At most `limit` UTF-16 units are shown (markPlan); ticked findings get
// an accent background at 55 % with white text, unticked ones a single underline,
// spreadsheet column marks white at 25 %. refresh() rebuilds the text from the
// model and keeps the scroll position when the page is the same.
#pragma once

#include <QWidget>

#include <optional>

#include "app/review/PageKey.h"

class QTextEdit;

namespace velquin {

class ReviewModel;

class TextPreview : public QWidget {
 public:
  static constexpr qsizetype kLimit = 20000;

  TextPreview(ReviewModel& model, QWidget* parent = nullptr);

  void refresh();
  QTextEdit* editor() const { return editor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ReviewModel& model_;
  QTextEdit* editor_;
  std::optional<PageKey> shownKey_;
};

}  // namespace velquin
