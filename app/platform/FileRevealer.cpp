// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/FileRevealer.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "app/platform/FileUrls.h"
#include "app/core/PathText.h"
#include "library/documents/QtFileName.h"

namespace velquin {
namespace {

// What xdg-open is given for `folder`: its path, or its file URL when the path
// does not survive as text (xdg-open reads a URL's escapes back into bytes).
QString folderArgument(const std::filesystem::path& folder) {
  return QtFileName::isExactAsText(folder) ? pathText(folder) : fileURL(folder).toString(QUrl::FullyEncoded);
}

void openParentFolders(const std::vector<std::filesystem::path>& paths) {
  QStringList folders;
  for (const std::filesystem::path& path : paths) {
    const QString folder = folderArgument(path.parent_path());
    if (!folders.contains(folder)) {
      folders.append(folder);
    }
  }
  for (const QString& folder : folders) {
    QProcess::startDetached("xdg-open", {folder});
  }
}

}  // namespace

void DesktopFileRevealer::reveal(const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // Without a bus no call is made, and no reply would ever come to wait for.
    openParentFolders(paths);
    return;
  }
  QStringList uris;
  for (const std::filesystem::path& path : paths) {
    uris.append(fileURL(path).toString(QUrl::FullyEncoded));
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems");
  call << uris << QString();
  const QDBusPendingCall pending = bus.asyncCall(call);
  auto* watcher = new QDBusPendingCallWatcher(pending, this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                   [watcher, paths] {
                     watcher->deleteLater();
                     if (!watcher->isError()) {
                       return;
                     }
                     const QDBusError::ErrorType type = watcher->error().type();
                     if (type != QDBusError::NoReply && type != QDBusError::Timeout) {
                       openParentFolders(paths);
                     }
                   });
}

}  // namespace velquin
