// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/updates/UpdatePrompt.h"
#include "app/updates/UpdateTexts.h"

namespace velquin {
namespace {

// Only visible ordinary windows are raised. Popups, tool windows and windows that bypass the
// window manager are skipped.
void raiseProgramWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->windowType() != Qt::Window) continue;
    if (window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) continue;
    window->raise();
  }
}

}  // namespace

MessageBoxUpdatePrompt::MessageBoxUpdatePrompt(std::function<void()> raiseWindows)
    : raiseWindows_(raiseWindows ? std::move(raiseWindows) : std::function<void()>(&raiseProgramWindows)) {}

// The destructor closes a checking box that is still open.
MessageBoxUpdatePrompt::~MessageBoxUpdatePrompt() { closeChecking(); }

// A box without buttons ignores close(), so it is hidden and deleted outright.
void MessageBoxUpdatePrompt::closeChecking() {
  // Calling this with no checking box open does nothing, so every prompt can call it first.
  if (!checking_) return;
  checking_->hide();
  checking_.reset();
}

void MessageBoxUpdatePrompt::showChecking() {
  closeChecking();
  raiseWindows_();
  // The box has no buttons and is shown without exec, so the call returns at once. The box stays
  // up until the next prompt call closes it.
  checking_ = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Velquin"),
                                            UpdateTexts::checking(), QMessageBox::NoButton);
  checking_->show();
}

UpdatePrompt::Choice MessageBoxUpdatePrompt::offerUpdate(const QString& displayVersion,
                                                         bool canInstall, bool hasDownloadPage) {
  closeChecking();
  raiseWindows_();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Velquin"),
                  UpdateTexts::available(displayVersion));
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* install = nullptr;
  QPushButton* page = nullptr;
  // At most one action button is added, and install wins over the download page. "Later" is always
  // present.
  if (canInstall) {
    install = box.addButton(UpdateTexts::installAndRestart(), QMessageBox::AcceptRole);
  } else if (hasDownloadPage) {
    page = box.addButton(UpdateTexts::openDownloadPage(), QMessageBox::AcceptRole);
  }
  QPushButton* later = box.addButton(UpdateTexts::later(), QMessageBox::RejectRole);
  // The default button is install, else the download page, else later.
  box.setDefaultButton(install ? install : page ? page : later);
  // exec blocks in a nested event loop until the box closes.
  box.exec();
  if (install && box.clickedButton() == install) return Choice::installAndRestart;
  if (page && box.clickedButton() == page) return Choice::openDownloadPage;
  // Closing the box without an action button, for example with Escape, counts as later.
  return Choice::later;
}

void MessageBoxUpdatePrompt::showMessage(const QString& text) { show(QMessageBox::Information, text); }

void MessageBoxUpdatePrompt::showProblem(const QString& text) { show(QMessageBox::Warning, text); }

void MessageBoxUpdatePrompt::show(QMessageBox::Icon icon, const QString& text) {
  closeChecking();
  raiseWindows_();
  // Every message box closes any open checking box first, then raises the program's windows so the
  // box appears on top of them.
  QMessageBox box(icon, QStringLiteral("Velquin"), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // reasons come from the network and files
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace velquin
