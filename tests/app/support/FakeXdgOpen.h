// SPDX-License-Identifier: GPL-3.0-or-later
// An xdg-open first on PATH that only writes down the argument it was given, one
// line per run, for as long as the object lives.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velquin::test {

class FakeXdgOpen {
 public:
  FakeXdgOpen() : savedPath_(qgetenv("PATH")) {
    QFile script(folder_.filePath("xdg-open"));
    script.open(QIODevice::WriteOnly);
    script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(logPath()).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", folder_.path().toUtf8() + ':' + savedPath_);
  }

  ~FakeXdgOpen() { qputenv("PATH", savedPath_); }

  // Every argument written down so far, in the order the runs wrote them.
  QStringList openedPaths() const {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly)) {
      return {};
    }
    QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines;
  }

 private:
  QString logPath() const { return folder_.filePath("opened.log"); }

  QTemporaryDir folder_;
  QByteArray savedPath_;
};

}  // namespace velquin::test
