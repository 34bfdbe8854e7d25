// SPDX-License-Identifier: GPL-3.0-or-later
// A RecorderControl with the line beneath it that tells the user when the name's
// stored shortcut does nothing because another program holds it ("Another program
// holds this shortcut, so it does nothing for now."). The line follows the name's
// registration status; the field keeps showing the stored shortcut.
// addRecorderRow() puts one into a form, with a label or spanning the row.
// GUI thread only.
#pragma once

#include <QWidget>

#include "GlobalShortcuts/RecorderControl.h"

class QFormLayout;
class QLabel;

namespace GlobalShortcuts {

class Recorder : public QWidget {
  Q_OBJECT

 public:
  explicit Recorder(Name name, RecorderControl::OnChange onChange = {}, QWidget* parent = nullptr);

  RecorderControl& control() { return *control_; }
  // The warning line; shown only while the name's registration failed.
  QLabel& unavailableWarning() { return *warning_; }

 private:
  void refreshWarning();

  RecorderControl* control_;
  QLabel* warning_;
};

// Adds a Recorder for `name` to `form`: beside `label`, or across the row when the
// label is empty. Answers the recorder, owned by the form's widget.
Recorder* addRecorderRow(QFormLayout& form, const QString& label, Name name,
                         RecorderControl::OnChange onChange = {});

}  // namespace GlobalShortcuts
