// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the welcome window: the state icon, the title, the wrapped detail,
// the folder labels (folders row only), the orange note and the action
// button, drawn from a RowSpec. apply() shows a new spec; the button's click is
// the activated signal.
#pragma once

#include <QWidget>

#include <vector>

#include "app/welcome/WelcomeRows.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velquin {

class TintedGlyph;

class StepRow final : public QWidget {
  Q_OBJECT

 public:
  explicit StepRow(QWidget* parent = nullptr);

  void apply(const RowSpec& spec);

  TintedGlyph& icon() { return *icon_; }
  QLabel& title() { return *title_; }
  QLabel& detail() { return *detail_; }
  QWidget& folderLabels() { return *folders_; }
  QLabel& note() { return *note_; }
  QPushButton& button() { return *button_; }

 signals:
  void activated();

 private:
  TintedGlyph* icon_;
  QLabel* title_;
  QLabel* detail_;
  QWidget* folders_;
  QHBoxLayout* folderRow_;
  std::vector<FolderLabel> shownFolders_;
  QLabel* note_;
  QPushButton* button_;
};

}  // namespace velquin
