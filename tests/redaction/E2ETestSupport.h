// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the analyzer, redactor and end-to-end tests: running the
// command-line tools a recipient of a copy would use, and reading and writing
// whole files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace velquin::testing {

struct CommandResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs `program` with `arguments` and waits up to five minutes for it.
inline CommandResult runCommand(const QString& program, const QStringList& arguments,
                                const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  CommandResult result;
  if (!process.waitForStarted(30000)) {
    result.err = "cannot start " + program.toUtf8();
    return result;
  }
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(300000);
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

inline QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline bool writeWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

// The image encoded in `format` ("jpeg", "png", ...), at `quality` where it applies.
inline QByteArray encodeImage(const QImage& image, const char* format, int quality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return bytes;
}

}  // namespace velquin::testing
