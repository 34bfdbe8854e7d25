// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's own dialogs for a check the user started.
//
// showChecking shows "Checking for updates…" without waiting; every other call
// first closes it. offerUpdate asks about an available version and waits for the
// answer: "Install and Restart" is offered only when the program can install
// updates itself, "Open Download Page" otherwise (only when there is a page),
// and "Later" always. showMessage shows a result and waits until it is closed.
// GUI thread only.
#pragma once

#include <QString>

namespace velquin {

class UpdatePrompt {
 public:
  enum class Choice { later, installAndRestart, openDownloadPage };

  virtual ~UpdatePrompt() = default;

  virtual void showChecking() = 0;
  virtual Choice offerUpdate(const QString& displayVersion, bool canInstall, bool hasDownloadPage) = 0;
  virtual void showMessage(const QString& text) = 0;
};

// The program's dialogs: application-modal message boxes.
class MessageBoxUpdatePrompt final : public UpdatePrompt {
 public:
  ~MessageBoxUpdatePrompt() override;

  void showChecking() override;
  Choice offerUpdate(const QString& displayVersion, bool canInstall, bool hasDownloadPage) override;
  void showMessage(const QString& text) override;

 private:
  void closeChecking();

  class QMessageBox* checking_ = nullptr;
};

}  // namespace velquin
