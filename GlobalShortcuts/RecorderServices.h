// SPDX-License-Identifier: GPL-3.0-or-later
// What the recorder asks of the desktop beyond its own window: a warning alert
// with one or two buttons, answered modally, and the system beep for a refused
// key. The program uses the window-modal message box and QApplication::beep();
// tests and probes put their own in place. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace GlobalShortcuts {

// A warning: its message (named by its text key too), an optional informative
// text, and the button texts in order (the first is the default).
struct Alert {
  QString messageKey;
  QString message;
  QString informativeText;
  QStringList buttons;
};

// The answer: the first button, the second, and so on.
enum class AlertResponse { firstButton = 1000, secondButton = 1001 };

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows `alert` over `window` (window-modal when there is one) and waits.
  virtual AlertResponse present(QWidget* window, const Alert& alert) = 0;
};

class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep() = 0;
};

// The services every recorder uses; by default the message box and the system beep.
AlertPresenter& alertPresenter();
void setAlertPresenter(AlertPresenter& presenter);
Beeper& beeper();
void setBeeper(Beeper& beeper);
// Back to the message box and the system beep.
void useSystemRecorderServices();

}  // namespace GlobalShortcuts
