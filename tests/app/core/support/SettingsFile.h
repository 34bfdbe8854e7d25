// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of its own for one test, in a fresh temporary folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <filesystem>

namespace velquin::test {

// Each instance owns its own QTemporaryDir, removed when the instance is destroyed, so the folder
// "<temporary dir>/config/Velquin" and the settings.json inside it belong to one test alone.
class SettingsFile {
 public:
  std::filesystem::path folder() const {
    return std::filesystem::path(root_.path().toStdString()) / "config" / "Velquin";
  }
  std::filesystem::path path() const { return folder() / "settings.json"; }

  void write(const QByteArray& bytes) const {
    // QFile does not create missing directories, so the folder tree is made first; the open in
    // write-only mode then replaces any earlier contents with `bytes`.
    std::filesystem::create_directories(folder());
    QFile out(QString::fromStdString(path().string()));
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
  }
  void write(const QJsonObject& object) const { write(QJsonDocument(object).toJson()); }

  // Reads whatever is on disk at the time of the call; with no file there, the open fails and the
  // result is an empty array.
  QByteArray bytes() const {
    QFile in(QString::fromStdString(path().string()));
    in.open(QIODevice::ReadOnly);
    return in.readAll();
  }
  // Bytes that are not a JSON object, an empty file included, give an empty QJsonObject.
  QJsonObject object() const { return QJsonDocument::fromJson(bytes()).object(); }

 private:
  QTemporaryDir root_;
};

}  // namespace velquin::test
