// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the velquin-harness program of the build tree for the end-to-end tests and
// reads its JSON answer. Each test gets its own temporary folder to pass as the
// harness's $TMPDIR, so leftovers of a redaction can be checked.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "tests/support/E2ETestSupport.h"

namespace velquin::testing {

inline QString harnessProgram() {
  return QStringLiteral(VELQUIN_BUILD_DIR) + "/tests/tools/velquin-harness/velquin-harness";
}

struct HarnessRun {
  int exitCode = -1;
  QJsonObject json;
  QByteArray out;
  QByteArray err;

  QString error() const { return json.value("error").toString(); }
  QString describe() const { return QString::fromUtf8(out + err); }
};

// Runs the harness with `arguments`, $TMPDIR set to `tmpdir` when given, and
// `wrapper` (for example prlimit with its options) in front when given.
inline HarnessRun runHarness(const QStringList& arguments, const QString& tmpdir = {},
                             const QStringList& wrapper = {}) {
  ChildOptions options;
  options.environment = {"OMP_THREAD_LIMIT=1"};
  if (!tmpdir.isEmpty()) options.environment << "TMPDIR=" + tmpdir;
  options.timeoutMs = 600000;
  const QStringList command = wrapper + QStringList{harnessProgram()} + arguments;
  const ChildResult child = runChildProcess(command.front(), command.mid(1), options);
  HarnessRun run;
  run.exitCode = child.exitCode;
  run.out = child.out;
  run.err = child.err;
  run.json = QJsonDocument::fromJson(run.out.trimmed()).object();
  return run;
}

inline HarnessRun analyzeFile(const QString& file, const QStringList& options = {}) {
  return runHarness(QStringList{"analyze", file} + options);
}

// Redacts `file` into `destination` with every finding chosen unless `options`
// says otherwise.
inline HarnessRun redactInto(const QString& file, const QString& destination,
                             const QString& fallback, const QString& tmpdir,
                             const QStringList& options = {}) {
  return runHarness(QStringList{"redact", file, "--dest", destination, "--fallback", fallback} +
                        options,
                    tmpdir);
}

}  // namespace velquin::testing
