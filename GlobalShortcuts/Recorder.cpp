// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Recorder.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/RecorderTexts.h"
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {

// control_ and warning_ are built in declaration order, both with this as parent, so Qt deletes
// them with the Recorder.
Recorder::Recorder(Name name, RecorderControl::OnChange onChange, QWidget* parent)
    : QWidget(parent),
      control_(new RecorderControl(std::move(name), std::move(onChange), this)),
      warning_(new QLabel(recorderText("keyboard_shortcut_unavailable"), this)) {
  // Zero margins keep the widget from adding padding around the field and its warning line.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_, 0, Qt::AlignLeft);
  layout->addWidget(warning_);
  warning_->setWordWrap(true);
  // Only the label's own palette changes, so the orange text does not spread to the control.
  QPalette palette = warning_->palette();
  palette.setColor(QPalette::WindowText, QColor(0xd9, 0x5f, 0x0e));
  warning_->setPalette(palette);
  // Either signal can change whether the name's registration failed, so both recompute the
  // warning, but only for the recorder's own name, compared by raw value. The this context ends
  // both connections when the Recorder is destroyed.
  connect(&ShortcutCenter::instance(), &ShortcutCenter::registrationStatusChanged, this,
          [this](const Name& changed) {
            if (changed == control_->shortcutName()) refreshWarning();
          });
  connect(&ShortcutCenter::instance(), &ShortcutCenter::shortcutByNameDidChange, this,
          [this](const Name& changed) {
            if (changed == control_->shortcutName()) refreshWarning();
          });
  // No signal has arrived yet, so the initial visibility is set here.
  refreshWarning();
}

// Visibility is recomputed from registrationFailed() every time, not toggled, so duplicate signals
// do no harm.
void Recorder::refreshWarning() { warning_->setVisible(registrationFailed(control_->shortcutName())); }

Recorder* addRecorderRow(QFormLayout& form, const QString& label, Name name,
                         RecorderControl::OnChange onChange) {
  // The recorder is made without a parent; adding it to the form's rows reparents it to the form's
  // widget.
  auto* recorder = new Recorder(std::move(name), std::move(onChange));
  // With an empty label, addRow(QWidget*) lets the recorder span both columns.
  if (label.isEmpty()) {
    form.addRow(recorder);
  } else {
    form.addRow(label, recorder);
  }
  return recorder;
}

}  // namespace GlobalShortcuts
