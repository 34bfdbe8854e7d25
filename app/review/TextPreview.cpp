// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/TextPreview.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/review/ReviewModel.h"
#include "app/review/TextMarks.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {

void format(QTextCursor& cursor, qsizetype start, qsizetype end, const QTextCharFormat& charFormat) {
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(charFormat);
}

}  // namespace

TextPreview::TextPreview(ReviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), editor_(new QTextEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  editor_->setReadOnly(true);
  editor_->setTextInteractionFlags(Qt::NoTextInteraction);
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setLineWrapMode(QTextEdit::WidgetWidth);
  editor_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  editor_->setFocusPolicy(Qt::NoFocus);
  editor_->viewport()->setAutoFillBackground(false);
  editor_->setAutoFillBackground(false);
  editor_->document()->setDocumentMargin(10);
  editor_->setFont(designMonospaceFont(11));
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Text, white(0.85));
  palette.setColor(QPalette::Base, Qt::transparent);
  editor_->setPalette(palette);
}

void TextPreview::refresh() {
  const PageKey key = model_.currentKey();
  const bool samePage = shownKey_ == key;
  const int scroll = editor_->verticalScrollBar()->value();
  const AnalyzedPage& page = model_.currentPage();
  const int file = model_.fileIndex();
  const MarkPlan plan = markPlan(page, kLimit, model_.currentDocument().kind == SupportedFileKind::spreadsheet,
                                 [&](const Finding& finding) {
                                   return model_.selection().isSelected({file, finding.id});
                                 });
  editor_->setPlainText(displayText(plan.layout.text) + plan.note.value_or(QString()));
  QTextCursor cursor(editor_->document());
  cursor.beginEditBlock();
  QTextCharFormat columnFormat;
  columnFormat.setForeground(white(0.25));
  for (const auto& [start, length] : plan.layout.columnMarks()) format(cursor, start, start + length, columnFormat);
  QTextCharFormat selectedFormat;
  QColor background = accentColor();
  background.setAlphaF(0.55f);
  selectedFormat.setBackground(background);
  selectedFormat.setForeground(QColor(Qt::white));
  QTextCharFormat unselectedFormat;
  unselectedFormat.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  for (const TextMark& mark : plan.marks) {
    format(cursor, mark.start, mark.end, mark.selected ? selectedFormat : unselectedFormat);
  }
  cursor.endEditBlock();
  // Lay out the whole text now, so that the scroll range is final.
  editor_->document()->documentLayout()->documentSize();
  editor_->verticalScrollBar()->setValue(samePage ? scroll : 0);
  shownKey_ = key;
}

void TextPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath background;
  background.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(background, white(0.06));
}

}  // namespace velquin
