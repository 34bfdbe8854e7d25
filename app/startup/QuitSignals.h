// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and SIGINT end the event loop the normal way (QCoreApplication::quit),
// so a logout or Ctrl+C tears the notch zones down and installs a pending update.
//
// The handler only writes one byte into a non-blocking pipe (async-signal-safe);
// a QSocketNotifier reads it on the GUI thread and calls quit(). One object per
// process, made after the application object; while it lives, both signals are
// handled; its destruction restores the previous handlers.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

namespace velquin {

class QuitSignals final : public QObject {
 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  static void handle(int signal);
  void readPipe();

  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace velquin
