// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window and its model, one of each for the whole run.
//
// The window is a normally decorated top-level window titled "Welcome to
// Velquin", 560 wide and as tall as its content, neither resizable nor stretched
// (its layout is SetFixedSize). Closing it, by the title bar or "Done", only hides
// it and cancels the model's poll. Return and Enter press "Done".
//
// show() restarts the poll (also when the window is visible), centres a hidden
// window on the primary screen's available area (a visible one stays where it
// is) and brings the window to the front at the next turn of the event loop; a
// window shown again appears on the current workspace. shared() makes the
// program's controller over its real services on first use. GUI thread only.
#pragma once

#include <QObject>

#include "app/welcome/WelcomeModel.h"

class QWidget;

namespace velquin {

class WelcomeView;

class WelcomeWindowController final : public QObject {
  Q_OBJECT

 public:
  explicit WelcomeWindowController(WelcomeModel::Services services, QObject* parent = nullptr);
  ~WelcomeWindowController() override;

  static WelcomeWindowController& shared();

  void show();

  WelcomeModel& model() { return *model_; }
  QWidget& window() { return *window_; }
  WelcomeView& view() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WelcomeModel* model_;
  QWidget* window_;
  WelcomeView* view_;
};

}  // namespace velquin
