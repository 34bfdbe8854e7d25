// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window's content, 560 wide: the header (the application's icon,
// "Welcome to Velquin" and the introduction), the five step rows on a rounded
// translucent panel with dividers between them, the model's problem in orange
// while there is one, and the footer with the footnote and "Done".
//
// Every model signal redraws the rows from rows(model). A row's button runs its
// step's action: notifications, launch at login, folders, screenshots, sample;
// the asynchronous ones return at once. "Done" emits done.
#pragma once

#include <QWidget>

#include <array>

#include "app/welcome/WelcomeModel.h"
#include "app/welcome/WelcomeRows.h"

class QLabel;
class QPushButton;

namespace velquin {

class StepRow;

class WelcomeView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int contentWidth = 560;

  explicit WelcomeView(WelcomeModel& model, QWidget* parent = nullptr);

  StepRow& row(std::size_t index) { return *rows_[index]; }
  QLabel& problem() { return *problem_; }
  QPushButton& doneButton() { return *done_; }

 signals:
  void done();

 private:
  void refresh();

  WelcomeModel& model_;
  std::array<StepRow*, welcomeRowCount> rows_{};
  QLabel* problem_;
  QPushButton* done_;
};

}  // namespace velquin
