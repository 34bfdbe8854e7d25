// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's own dialogs for a check the user started.
//
// showChecking shows "Checking for updates…" without waiting; every other call
// first closes it, so that it is gone before any result shows. offerUpdate asks about an available version and waits for the
// answer: "Install and Restart" is offered only when the program can install
// updates itself, "Open Download Page" otherwise (only when there is a page),
// and "Later" always. showMessage shows a result and waits until it is closed;
// showProblem does the same for a failure, with the warning icon. Every dialog
// belongs to a check the user started. GUI thread only.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

namespace velquin {

class UpdatePrompt {
 public:
  enum class Choice { later, installAndRestart, openDownloadPage };

  virtual ~UpdatePrompt() = default;

  virtual void showChecking() = 0;
  virtual Choice offerUpdate(const QString& displayVersion, bool canInstall, bool hasDownloadPage) = 0;
  virtual void showMessage(const QString& text) = 0;
  virtual void showProblem(const QString& text) = 0;
};

// The program's dialogs: application-modal message boxes. Before the first box of
// a check, `raiseWindows` brings the program's windows up (by default every
// visible, window-managed top-level window is raised), so that the answer shows
// with them rather than behind whatever the user was working in.
class MessageBoxUpdatePrompt final : public UpdatePrompt {
 public:
  explicit MessageBoxUpdatePrompt(std::function<void()> raiseWindows = {});
  ~MessageBoxUpdatePrompt() override;

  void showChecking() override;
  Choice offerUpdate(const QString& displayVersion, bool canInstall, bool hasDownloadPage) override;
  void showMessage(const QString& text) override;
  void showProblem(const QString& text) override;

 private:
  void closeChecking();
  void show(QMessageBox::Icon icon, const QString& text);

  std::function<void()> raiseWindows_;
  std::unique_ptr<QMessageBox> checking_;
};

}  // namespace velquin
