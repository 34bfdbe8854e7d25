// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/MemoryClipboardPort.h"

#include <QFile>
#include <QUrl>

namespace velquin {

// This replaces every format at once and adds no entry to writes_.
void MemoryClipboardPort::setContent(const QMap<QString, QByteArray>& formats) {
  std::lock_guard lock(mutex_);
  formats_ = formats;
  ++changeCount_;
}

std::int64_t MemoryClipboardPort::changeCount() const {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

QStringList MemoryClipboardPort::formats() const {
  std::lock_guard lock(mutex_);
  return formats_.keys();
}

QByteArray MemoryClipboardPort::data(const QString& mimeType) const {
  std::lock_guard lock(mutex_);
  return formats_.value(mimeType);
}

void MemoryClipboardPort::write(const ClipboardContent& content) {
  // The URL texts are built before the lock is taken, so the lock covers only the stores.
  QByteArray uriList;
  QByteArray gnomeFiles = "copy";
  for (const std::filesystem::path& file : content.files) {
    // Full encoding turns a space into "%20"; the path bytes go through the local file-name
    // encoding first.
    const QByteArray url =
        QUrl::fromLocalFile(QFile::decodeName(file.c_str())).toEncoded(QUrl::FullyEncoded);
    uriList += url + "\r\n";
    gnomeFiles += "\n" + url;
  }
  std::lock_guard lock(mutex_);
  // Earlier formats, including those from setContent(), are dropped; empty content leaves no
  // format yet still counts one change.
  formats_.clear();
  if (!content.imageType.isEmpty()) formats_.insert(content.imageType, content.imageBytes);
  if (!content.files.empty()) {
    formats_.insert(QStringLiteral("text/uri-list"), uriList);
    formats_.insert(QStringLiteral("x-special/gnome-copied-files"), gnomeFiles);
  }
  writes_.push_back(content);
  ++changeCount_;
}

// A copy is returned under the lock, so the caller never reads the vector while another thread
// appends.
std::vector<ClipboardContent> MemoryClipboardPort::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace velquin
