// SPDX-License-Identifier: GPL-3.0-or-later
// The Detection settings tab: 500 × 460 pixels; a long list of terms scrolls
// inside it and the tab keeps its size.
//
// Terms show exactly as stored, as plain text, one row each: a term too long for
// the row is shortened in the middle (its tooltip holds the whole term), so the
// flat remove button always stays in sight at the row's end. The button's
// accessible name is "Remove " and the term (its tooltip the same, escaped, since
// tooltips would read markup). Return in the field and "Add" both
// add; "Add" is enabled only while the model can add the typed term. GUI thread
// only.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace velquin {

class DetectionSettingsModel;

class DetectionSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int fixedWidth = 500;
  static constexpr int fixedHeight = 460;

  explicit DetectionSettingsView(DetectionSettingsModel& model, QWidget* parent = nullptr);

  QLineEdit& newTermField() { return *field_; }
  QPushButton& addButton() { return *add_; }
  QLabel& emptyNote() { return *empty_; }
  QScrollArea& termsArea() { return *area_; }
  QCheckBox& findNames() { return *findNames_; }
  // The rows' term labels and remove buttons, in list order.
  QList<QLabel*> termLabels() const;
  QList<QToolButton*> removeButtons() const;

 private:
  void refresh();
  void rebuildRows();

  DetectionSettingsModel& model_;
  QLineEdit* field_;
  QPushButton* add_;
  QLabel* empty_;
  QScrollArea* area_;
  QWidget* rows_;
  QVBoxLayout* rowsLayout_;
  QCheckBox* findNames_;
  QStringList shownTerms_;
};

}  // namespace velquin
