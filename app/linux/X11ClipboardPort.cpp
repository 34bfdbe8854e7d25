// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/X11ClipboardPort.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include "app/linux/X11SelectionReader.h"

namespace velquin {

X11ClipboardPort::X11ClipboardPort(ClipboardWriter& writer, QObject* parent) : QObject(parent), writer_(writer) {
  // The counter is atomic because the GUI thread raises it while other threads may read it through
  // changeCount().
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++changeCount_; });
}

bool X11ClipboardPort::readsOwnCopy() const {
  // Only the GUI thread reads Qt's own copy. It could not answer its own selection request while
  // blocked reading it. Other threads ask over X even while this program owns the clipboard, and
  // the GUI thread answers them.
  return QThread::currentThread() == qApp->thread() && QGuiApplication::clipboard()->ownsClipboard();
}

QStringList X11ClipboardPort::formats() const {
  QStringList formats;
  if (readsOwnCopy()) {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) formats = data->formats();
  } else {
    // No owner, a refusal or a time-out all give an empty list.
    formats = X11SelectionReader::targets().value_or(QStringList{});
  }
  static const QStringList protocolTargets = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE"};
  // The protocol targets are removed whichever source gave the list.
  formats.removeIf([](const QString& format) { return protocolTargets.contains(format); });
  return formats;
}

QByteArray X11ClipboardPort::data(const QString& mimeType) const {
  if (readsOwnCopy()) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(mimeType) : QByteArray();
  }
  // A failed read gives empty bytes, just like empty content.
  return X11SelectionReader::read(mimeType).value_or(QByteArray());
}

void X11ClipboardPort::write(const ClipboardContent& content) {
  // The files and the image share one QMimeData, so a paste target can take either of them.
  std::unique_ptr<QMimeData> data =
      content.files.empty() ? std::make_unique<QMimeData>() : fileUrlsMimeData(content.files);
  // An image is added only when both its type and its bytes are non-empty.
  if (!content.imageType.isEmpty() && !content.imageBytes.isEmpty()) {
    data->setData(content.imageType, content.imageBytes);
  }
  // Ownership of the mime data passes to the writer.
  writer_.write(std::move(data));
}

}  // namespace velquin
