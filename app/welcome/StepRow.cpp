// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/StepRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/SettingsSection.h"
#include "app/welcome/TintedGlyph.h"
#include "app/welcome/WelcomeFonts.h"

namespace velquin {
namespace {

// Side in pixels of the state icon at the row's left.
constexpr int iconSide = 24;

// A folder's name after its small tinted symbol.
QWidget* folderLabel(const FolderLabel& spec) {
  auto* label = new QWidget;
  // The name is set on the container so the symbol and the text are announced as one item.
  label->setAccessibleName(spec.name);
  auto* row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);
  QLabel* name = plainLabel(spec.name, false);
  // The font is set before the glyph is built, so the glyph's side taken from fontMetrics matches
  // the name's line height.
  name->setFont(welcomeFont(-2));
  QPalette palette = name->palette();
  // The name's text takes the same tint as its symbol.
  palette.setColor(QPalette::WindowText, tintColor(spec.tint, palette));
  name->setPalette(palette);
  auto* glyph = new TintedGlyph(name->fontMetrics().height());
  glyph->setGlyph(spec.icon, spec.tint);
  row->addWidget(glyph);
  row->addWidget(name);
  return label;
}

}  // namespace

// The children are created without a parent; adding them to the layouts below reparents them to
// this row.
StepRow::StepRow(QWidget* parent)
    : QWidget(parent),
      icon_(new TintedGlyph(iconSide)),
      title_(plainLabel({}, false)),
      detail_(secondaryLabel({})),
      folders_(new QWidget),
      folderRow_(new QHBoxLayout(folders_)),
      note_(orangeLabel()),
      button_(new QPushButton) {
  auto* row = new QHBoxLayout(this);
  row->setSpacing(12);
  row->setContentsMargins(14, 14, 14, 14);
  // Aligned to the top so the icon stays beside the title when the detail wraps to several lines.
  row->addWidget(icon_, 0, Qt::AlignTop);

  auto* stack = new QVBoxLayout;
  stack->setSpacing(4);
  title_->setFont(welcomeFont(0, QFont::DemiBold));
  detail_->setFont(welcomeFont(-1));
  stack->addWidget(title_);
  stack->addWidget(detail_);
  folderRow_->setContentsMargins(0, 2, 0, 0);
  folderRow_->setSpacing(12);
  // The folder labels and the note start hidden; apply() shows them only when the spec has any.
  folders_->hide();
  stack->addWidget(folders_);
  note_->setFont(welcomeFont(-2));
  note_->hide();
  stack->addWidget(note_);
  // Stretch factor 1 gives the text column all free width, keeping the button at its own size on
  // the right.
  row->addLayout(stack, 1);

  row->addSpacing(12);
  row->addWidget(button_, 0, Qt::AlignTop);
  // The click is forwarded as activated, so owners need not reach into the button.
  connect(button_, &QPushButton::clicked, this, &StepRow::activated);
}

void StepRow::apply(const RowSpec& spec) {
  icon_->setGlyph(spec.icon, spec.tint);
  icon_->setAccessibleName(spec.accessibleName);
  title_->setText(spec.title);
  detail_->setText(spec.detail);
  // The labels are rebuilt only when the folder list differs, so an unchanged spec does not delete
  // and recreate widgets on every apply.
  if (spec.folders != shownFolders_) {
    while (QLayoutItem* item = folderRow_->takeAt(0)) {
      // The stretch item added last has no widget; deleting a null widget does nothing, so the
      // loop clears the stretch together with the labels.
      delete item->widget();
      delete item;
    }
    for (const FolderLabel& folder : spec.folders) folderRow_->addWidget(folderLabel(folder));
    // A trailing stretch keeps the labels packed to the left.
    folderRow_->addStretch(1);
    shownFolders_ = spec.folders;
  }
  folders_->setVisible(!spec.folders.empty());
  note_->setText(spec.note.value_or(QString()));
  note_->setVisible(spec.note.has_value());
  button_->setText(spec.action);
  button_->setVisible(spec.showsButton);
}

}  // namespace velquin
