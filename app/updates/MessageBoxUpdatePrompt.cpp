// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMessageBox>
#include <QPushButton>

#include "app/updates/UpdatePrompt.h"
#include "app/updates/UpdateTexts.h"

namespace velquin {

MessageBoxUpdatePrompt::~MessageBoxUpdatePrompt() { closeChecking(); }

void MessageBoxUpdatePrompt::closeChecking() {
  if (!checking_) return;
  checking_->close();
  checking_->deleteLater();
  checking_ = nullptr;
}

void MessageBoxUpdatePrompt::showChecking() {
  closeChecking();
  checking_ = new QMessageBox(QMessageBox::Information, QStringLiteral("Velquin"),
                              UpdateTexts::checking(), QMessageBox::NoButton);
  checking_->setStandardButtons(QMessageBox::NoButton);
  checking_->show();
}

UpdatePrompt::Choice MessageBoxUpdatePrompt::offerUpdate(const QString& displayVersion,
                                                         bool canInstall, bool hasDownloadPage) {
  closeChecking();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Velquin"),
                  UpdateTexts::available(displayVersion));
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* install = nullptr;
  QPushButton* page = nullptr;
  if (canInstall) {
    install = box.addButton(UpdateTexts::installAndRestart(), QMessageBox::AcceptRole);
  } else if (hasDownloadPage) {
    page = box.addButton(UpdateTexts::openDownloadPage(), QMessageBox::AcceptRole);
  }
  QPushButton* later = box.addButton(UpdateTexts::later(), QMessageBox::RejectRole);
  box.setDefaultButton(install ? install : page ? page : later);
  box.exec();
  if (install && box.clickedButton() == install) return Choice::installAndRestart;
  if (page && box.clickedButton() == page) return Choice::openDownloadPage;
  return Choice::later;
}

void MessageBoxUpdatePrompt::showMessage(const QString& text) {
  closeChecking();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Velquin"), text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace velquin
