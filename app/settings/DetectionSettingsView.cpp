// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/DetectionSettingsView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/AppSettings.h"
#include "app/settings/DetectionSettingsModel.h"
#include "app/settings/MiddleElidedLabel.h"
#include "app/settings/SettingsSection.h"
#include "app/settings/SettingsTexts.h"

namespace velquin {

// The fixed size lets the terms section, given stretch 1, take the leftover height, so a long list
// scrolls inside the scroll area.
DetectionSettingsView::DetectionSettingsView(DetectionSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedSize(fixedWidth, fixedHeight);
  auto* column = new QVBoxLayout(this);

  const SettingsSection terms =
      addSettingsSection(*column, SettingsTexts::alwaysRedact, SettingsTexts::alwaysRedactFooter);
  auto* addRow = new QWidget;
  auto* addLayout = new QHBoxLayout(addRow);
  addLayout->setContentsMargins(0, 0, 0, 0);
  field_ = new QLineEdit;
  field_->setPlaceholderText(SettingsTexts::newTermPrompt);
  field_->setAccessibleName(SettingsTexts::newTerm);
  add_ = new QPushButton(SettingsTexts::add);
  addLayout->addWidget(field_, 1, Qt::AlignVCenter);
  addLayout->addWidget(add_, 0, Qt::AlignVCenter);
  terms.form->addRow(addRow);
  empty_ = secondaryLabel(SettingsTexts::noTermsYet);
  terms.form->addRow(empty_);
  area_ = new QScrollArea;
  area_->setWidgetResizable(true);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  // The trailing stretch keeps rows packed at the top; rebuildRows inserts each row before it.
  rowsLayout_->addStretch();
  area_->setWidget(rows_);
  terms.form->addRow(area_);
  column->setStretchFactor(terms.frame, 1);

  const SettingsSection names = addSettingsSection(*column);
  auto* namesRow = new QWidget;
  auto* namesLayout = new QVBoxLayout(namesRow);
  namesLayout->setContentsMargins(0, 0, 0, 0);
  findNames_ = new QCheckBox(SettingsTexts::findNames);
  namesLayout->addWidget(findNames_);
  namesLayout->addWidget(secondaryLabel(SettingsTexts::findNamesDetail));
  names.form->addRow(namesRow);

  // textEdited fires only on user edits, not on setText in refresh(), so mirroring the model's
  // text never echoes back into it.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setNewTerm(text); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { model_.addTerm(); });
  connect(add_, &QPushButton::clicked, this, [this] { model_.addTerm(); });
  // clicked, unlike toggled, does not fire for setChecked in refresh(), so showing the stored
  // value writes nothing back.
  connect(findNames_, &QCheckBox::clicked, this,
          [this](bool on) { model_.settings().setDetectNames(on); });
  // Every change goes through refresh(); the call below fills the widgets once at start.
  connect(&model_, &DetectionSettingsModel::changed, this, &DetectionSettingsView::refresh);
  refresh();
}

QList<QLabel*> DetectionSettingsView::termLabels() const {
  QList<QLabel*> labels;
  // Rows are found by object name among direct children only; the first QLabel found in each row
  // is returned.
  for (QWidget* row : rows_->findChildren<QWidget*>(QStringLiteral("termRow"), Qt::FindDirectChildrenOnly)) {
    labels << row->findChild<QLabel*>();
  }
  return labels;
}

QList<QToolButton*> DetectionSettingsView::removeButtons() const {
  QList<QToolButton*> buttons;
  for (QWidget* row : rows_->findChildren<QWidget*>(QStringLiteral("termRow"), Qt::FindDirectChildrenOnly)) {
    buttons << row->findChild<QToolButton*>();
  }
  return buttons;
}

void DetectionSettingsView::refresh() {
  // The text is set only when it differs, so typing does not have its text and cursor reset.
  if (field_->text() != model_.newTerm()) field_->setText(model_.newTerm());
  add_->setEnabled(model_.canAddTerm());
  findNames_->setChecked(model_.settings().detectNames());
  // Rows are rebuilt only when the stored list changed, not on every keystroke.
  if (model_.terms() != shownTerms_) rebuildRows();
  empty_->setVisible(model_.terms().isEmpty());
  area_->setVisible(!model_.terms().isEmpty());
}

void DetectionSettingsView::rebuildRows() {
  for (QWidget* row : rows_->findChildren<QWidget*>(QStringLiteral("termRow"), Qt::FindDirectChildrenOnly)) {
    // The row's own button may be the one being clicked: let it return first.
    row->hide();
    // Unparenting at once means later findChildren passes no longer see the row while its deletion
    // waits.
    row->setParent(nullptr);
    row->deleteLater();
  }
  shownTerms_ = model_.terms();
  // Counting positions keeps rows in list order ahead of the trailing stretch.
  int position = 0;
  for (const QString& term : shownTerms_) {
    auto* row = new QWidget(rows_);
    row->setObjectName(QStringLiteral("termRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new MiddleElidedLabel;
    label->setFullText(term);
    layout->addWidget(label, 1);
    auto* remove = new QToolButton;
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(QStringLiteral(":/icons/minus.circle.fill.svg")));
    remove->setAccessibleName(SettingsTexts::removeTerm(term));
    remove->setToolTip(SettingsTexts::removeTerm(term).toHtmlEscaped());
    layout->addWidget(remove);
    // The term is captured by value, so each button removes exactly its own text even after the
    // list changes.
    connect(remove, &QToolButton::clicked, this, [this, term] { model_.removeTerm(term); });
    rowsLayout_->insertWidget(position++, row);
  }
}

}  // namespace velquin
