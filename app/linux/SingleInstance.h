// SPDX-License-Identifier: GPL-3.0-or-later
// One running Velquin per user.
//
// The running instance holds a QLockFile and listens on a QLocalServer socket,
// both in the private base folder. acquire(command) either makes this process the
// running instance (primary) or hands `command` to the running one and answers
// forwarded; the caller then exits 0. A lock or socket left by a process that
// died is taken over. An instance that holds the lock but takes no command is
// starting up or on its way out: acquire keeps trying to hand the command over
// and to take the lock, for up to 10 s, and answers busy only when neither
// happens by then. With waitForRelease, acquire waits up to 10 s for the
// running instance to exit instead of forwarding, and answers busy when it does
// not. stopListening(), for a process about to exit, closes the socket while the
// lock stays held until the end: a later launch then waits for the lock and
// starts once this process is gone, instead of handing its command to a process
// that will never run it. commandReceived is emitted on the GUI thread, once per command a later
// launch sends, with the command's text ("activate", "settings", "welcome",
// "check-for-updates" or "quit"; unknown texts are passed on unchanged).
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace velquin {

class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { primary, forwarded, busy };

  explicit SingleInstance(const std::filesystem::path& folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  Outcome acquire(const QString& command, bool waitForRelease = false);
  void stopListening();

  // The command a launch's arguments ask for: "--settings" gives "settings", and so on;
  // none of them gives "activate".
  static QString commandFromArguments(const QStringList& arguments);

 signals:
  void commandReceived(const QString& command);

 private:
  bool listen();
  bool forward(const QString& command);
  void readCommand(class QLocalSocket* socket);

  QString socketPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace velquin
