// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/TextPreview.h"

#include <QPainter>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/review/ReviewModel.h"
#include "app/review/TextMarks.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {

// How each UTF-16 unit of the shown text is drawn; a finding's mark wins over a
// column mark it covers.
enum class Look : unsigned char { plain, column, selected, unselected };

// One look per UTF-16 unit of the shown text; the column marks are filled in first, so finding
// marks written afterwards win where they overlap.
std::vector<Look> looksOf(const MarkPlan& plan) {
  std::vector<Look> looks(static_cast<std::size_t>(plan.layout.text.size()), Look::plain);
  for (const auto& [start, length] : plan.layout.columnMarks()) {
    std::fill_n(looks.begin() + start, length, Look::column);
  }
  for (const TextMark& mark : plan.marks) {
    std::fill(looks.begin() + mark.start, looks.begin() + mark.end, mark.selected ? Look::selected : Look::unselected);
  }
  return looks;
}

QTextCharFormat formatOf(Look look) {
  QTextCharFormat format;
  switch (look) {
    case Look::plain:
      break;
    case Look::column:
      format.setForeground(white(0.25));
      break;
    case Look::selected: {
      QColor background = accentColor();
      // Ticked findings get the accent colour at 55 % opacity behind white text; unticked ones are
      // only underlined.
      background.setAlphaF(0.55f);
      format.setBackground(background);
      format.setForeground(QColor(Qt::white));
      break;
    }
    case Look::unselected:
      format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
      break;
  }
  return format;
}

}  // namespace

TextPreview::TextPreview(ReviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), editor_(new QTextEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  editor_->setReadOnly(true);
  // Read-only with no text interaction and no focus, so the editor neither selects text nor keeps
  // the keyboard from the review's shortcuts.
  editor_->setTextInteractionFlags(Qt::NoTextInteraction);
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // No horizontal scrolling: lines wrap at the widget width, at word boundaries where possible and
  // anywhere otherwise.
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setLineWrapMode(QTextEdit::WidgetWidth);
  editor_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  editor_->setFocusPolicy(Qt::NoFocus);
  editor_->viewport()->setAutoFillBackground(false);
  editor_->setAutoFillBackground(false);
  editor_->setFont(designMonospaceFont(11));
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Text, white(0.85));
  // A transparent base lets the rounded background from paintEvent show through the editor.
  palette.setColor(QPalette::Base, Qt::transparent);
  editor_->setPalette(palette);
}

void TextPreview::refresh() {
  const PageKey key = model_.currentKey();
  // Compared with the last key shown, this tells a selection change on the same page from a move
  // to another page or file.
  const bool samePage = shownKey_ == key;
  // The scroll position is read before the document is replaced, since the new one resets it.
  const int scroll = editor_->verticalScrollBar()->value();
  const AnalyzedPage& page = model_.currentPage();
  const int file = model_.fileIndex();
  // Spreadsheet pages get column marks; each finding is marked ticked or not by its id within the
  // current file.
  const MarkPlan plan = markPlan(page, kLimit, model_.currentDocument().kind == SupportedFileKind::spreadsheet,
                                 [&](const Finding& finding) {
                                   return model_.selection().isSelected({file, finding.id});
                                 });
  // The text goes in as runs of one look each: one pass, no format merging.
  const QString shown = displayText(plan.layout.text);
  const std::vector<Look> looks = looksOf(plan);
  // A new document, filled before the editor lays it out, costs one layout.
  auto* document = new QTextDocument(editor_);
  document->setDocumentMargin(10);
  document->setUndoRedoEnabled(false);
  document->setDefaultFont(editor_->font());
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  for (qsizetype start = 0; start < shown.size();) {
    qsizetype end = start + 1;
    while (end < shown.size() && looks[static_cast<std::size_t>(end)] == looks[static_cast<std::size_t>(start)]) ++end;
    cursor.insertText(shown.mid(start, end - start), formatOf(looks[static_cast<std::size_t>(start)]));
    start = end;
  }
  // The cut note is appended in the default format after the text and has no entry in looks.
  if (plan.note) cursor.insertText(*plan.note, QTextCharFormat());
  cursor.endEditBlock();
  editor_->setDocument(document);  // deletes the previous document, a child of the editor too
  // The old position is restored only on the same page and when it was below the top; any other
  // case starts at the top.
  if (samePage && scroll > 0) {
    // The scroll range is final only once the whole text is laid out.
    document->documentLayout()->documentSize();
    editor_->verticalScrollBar()->setValue(scroll);
  } else {
    editor_->verticalScrollBar()->setValue(0);
  }
  // Recorded after the document is in place, so the next refresh compares against the page now
  // shown.
  shownKey_ = key;
}

void TextPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A rounded rectangle of radius 6 at 6 % white is the preview's only background, drawn behind
  // the transparent editor.
  fillRoundedRect(painter, QRectF(rect()), 6, white(0.06));
}

}  // namespace velquin
