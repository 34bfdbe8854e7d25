// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a server program for a test (an X server, a message bus) that prints one
// line when it is ready, and returns that line. The server is tied to the test
// process: the kernel stops it when the test ends, even by a crash.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/prctl.h>

#include <csignal>
#include <stdexcept>

namespace velquin::test {

inline QString startDaemon(QProcess& daemon, const QString& program, const QStringList& arguments) {
  daemon.setProgram(program);
  daemon.setArguments(arguments);
  daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  daemon.start();
  QDeadlineTimer deadline(30000);
  QByteArray output;
  while (!output.contains('\n') && !deadline.hasExpired() &&
         daemon.state() != QProcess::NotRunning) {
    daemon.waitForReadyRead(1000);
    output += daemon.readAllStandardOutput();
  }
  const QString line = QString::fromUtf8(output.trimmed());
  if (line.isEmpty()) {
    throw std::runtime_error(program.toStdString() + " did not start");
  }
  return line;
}

}  // namespace velquin::test
