// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/RecorderServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace GlobalShortcuts {
namespace {

// Builds a warning box titled with the application's display name and returns which button closed
// it; the wait happens inside exec(), so this call returns only after the user answers.
class MessageBoxAlertPresenter : public AlertPresenter {
 public:
  AlertResponse present(QWidget* window, const Alert& alert) override {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), alert.message,
                    QMessageBox::NoButton, window);
    box.setInformativeText(alert.informativeText);
    // Without a window the box has no parent and is not made window-modal.
    if (window) box.setWindowModality(Qt::WindowModal);
    std::vector<QPushButton*> buttons;
    // The first text gets AcceptRole and any later ones ActionRole, so {"OK", "Keep It Anyway"}
    // gives an accepting OK and an action button.
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
      buttons.push_back(box.addButton(
          alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
    }
    // An alert with no button texts still gets a standard OK, so the box can be dismissed and
    // there is a default button.
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(buttons.front());
    box.exec();
    // Only a click on the second button answers secondButton; any other way the box closes answers
    // firstButton.
    const bool second = buttons.size() > 1 && box.clickedButton() == buttons[1];
    return second ? AlertResponse::secondButton : AlertResponse::firstButton;
  }
};

class SystemBeeper : public Beeper {
 public:
  void beep() override { QApplication::beep(); }
};

// Holds the default presenter and beeper together with pointers to the ones in use, which start at
// those defaults.
struct RecorderServices {
  MessageBoxAlertPresenter messageBox;
  SystemBeeper systemBeep;
  AlertPresenter* presenter = &messageBox;
  Beeper* beeper = &systemBeep;
};

// Function-local static: built on first use and kept until the program ends.
RecorderServices& services() {
  static RecorderServices instance;
  return instance;
}

}  // namespace

AlertPresenter& alertPresenter() { return *services().presenter; }
// Only the address is kept, so the caller must keep `presenter` alive until another is set or
// useSystemRecorderServices runs.
void setAlertPresenter(AlertPresenter& presenter) { services().presenter = &presenter; }
Beeper& beeper() { return *services().beeper; }
void setBeeper(Beeper& beeper) { services().beeper = &beeper; }

void useSystemRecorderServices() {
  RecorderServices& current = services();
  current.presenter = &current.messageBox;
  current.beeper = &current.systemBeep;
}

}  // namespace GlobalShortcuts
