// SPDX-License-Identifier: GPL-3.0-or-later
// A small activity indicator: twelve spokes, the brightest one going round.
//
// It turns while it is visible, one step every 80 ms. setFrozen(true) stops it on
// its current step, so that pictures of it are stable; it draws the same frame
// until it is thawed. It asks for as much room as it is offered and draws itself
// 16 px large in the middle.
#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace velquin {

class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent = nullptr);

  void setFrozen(bool frozen);
  bool isFrozen() const { return frozen_; }
  int step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateTimer();

  QBasicTimer timer_;
  bool frozen_ = false;
  int step_ = 0;
};

}  // namespace velquin
