// SPDX-License-Identifier: GPL-3.0-or-later
// The review screen of one ReviewModel: header, file strip, page preview, page
// bar, findings list, notes and the Cancel / Redact buttons.
//
// The view lays itself out in whatever size it is given and keeps no state of its
// own: it reads the model and acts only through it. Escape runs the model's
// cancel(); Return and keypad Enter run redact() only while the redact button
// (object name "reviewRedact") is enabled. Keys do not auto-repeat, and the model
// ends the review once, so a held key or a key and a click redact only once. A
// press anywhere in the view takes the keyboard back for these keys when its
// window may hold the focus and has lost it (the focus went to another window),
// and puts the focus inside the view. The view paints its own colours on a dark palette; file names, values and notes are
// never read as markup.
#pragma once

#include <QWidget>

#include "app/review/ReviewTexts.h"
#include "app/theme/Glyphs.h"

class QLabel;
class QShortcut;

namespace velquin {

class ElidedText;
class FileStrip;
class FindingsPane;
class GlyphButton;
class PagePreview;
class PillButton;
class ReviewModel;

class ReviewView : public QWidget {
 public:
  explicit ReviewView(ReviewModel& model, QWidget* parent = nullptr);

  ReviewModel& model() const { return model_; }
  // Stacked squares for a batch, else the symbol of the current file's kind.
  Glyph headerGlyph() const;
  FileStrip* fileStrip() const { return strip_; }
  PagePreview* pagePreview() const { return preview_; }
  FindingsPane* findingsPane() const { return findings_; }
  QWidget* pageBar() const { return pageBar_; }
  GlyphButton* previousPage() const { return previous_; }
  GlyphButton* nextPage() const { return next_; }
  QLabel* pageLabel() const { return pageLabel_; }
  ElidedText* headerTitle() const { return title_; }
  ElidedText* headerSubtitle() const { return subtitle_; }
  QLabel* fileNote() const { return fileNote_; }
  QLabel* unlocatedNote() const { return unlocatedNote_; }
  ElidedText* leftOutNote() const { return leftOutNote_; }
  PillButton* cancelButton() const { return cancel_; }
  PillButton* redactButton() const { return redact_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  void takeKeyboard();
  QWidget* buildMainRow();
  QWidget* buildFooter();
  void refresh();
  void redactFromKey();
  ReviewTexts::FooterButtons footerButtons() const;

  ReviewModel& model_;
  QWidget* headerIcon_ = nullptr;
  ElidedText* title_ = nullptr;
  ElidedText* subtitle_ = nullptr;
  FileStrip* strip_ = nullptr;
  PagePreview* preview_ = nullptr;
  QWidget* pageBar_ = nullptr;
  GlyphButton* previous_ = nullptr;
  GlyphButton* next_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  FindingsPane* findings_ = nullptr;
  QLabel* fileNote_ = nullptr;
  QLabel* unlocatedNote_ = nullptr;
  ElidedText* leftOutNote_ = nullptr;
  PillButton* cancel_ = nullptr;
  PillButton* redact_ = nullptr;
};

}  // namespace velquin
