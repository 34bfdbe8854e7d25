// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsSection.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "app/theme/Theme.h"

namespace velquin {
namespace {

// Recolours only the label's own palette copy and returns the same label so calls can be chained.
QLabel* coloured(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

}  // namespace

QLabel* plainLabel(const QString& text, bool wrap, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Plain text, so a path or term containing '<' or '&' is shown exactly as written.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  label->setText(text);
  return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  QLabel* label = plainLabel(text, true, parent);
  // Works out the secondary colour from the label's palette before it is changed.
  return coloured(label, secondaryColor(label->palette()));
}

QLabel* orangeLabel(QWidget* parent) { return coloured(plainLabel({}, true, parent), orangeColor()); }

// Adds the header only when it is non-empty, then the framed form, then the footer only when it is
// non-empty.
SettingsSection addSettingsSection(QVBoxLayout& column, const QString& header, const QString& footer) {
  if (!header.isEmpty()) {
    QLabel* title = plainLabel(header, false);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column.addWidget(title);
  }
  auto* frame = new QFrame;
  frame->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(frame);
  // Fields grow to fill the row, and a label is never wrapped above its field.
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  column.addWidget(frame);
  if (!footer.isEmpty()) column.addWidget(secondaryLabel(footer));
  return {frame, form};
}

}  // namespace velquin
