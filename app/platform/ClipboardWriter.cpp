// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/ClipboardWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QUrl>

#include "app/platform/FileUrls.h"

namespace velquin {

// release() hands the object to QClipboard, which takes ownership of it in setMimeData.
void SystemClipboardWriter::write(std::unique_ptr<QMimeData> data) {
  QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

// Copies each format's bytes at the moment of writing; the data itself is freed when this call
// returns.
void RecordingClipboardWriter::write(std::unique_ptr<QMimeData> data) {
  Write record;
  record.formats = data->formats();
  for (const QString& format : record.formats) {
    record.bytes[format] = data->data(format);
  }
  writes_.push_back(std::move(record));
}

// Each path adds one URL to the uri-list and one line to the GNOME form. For two paths the GNOME
// form is "copy", a newline, the first URL, a newline, the second URL; with no paths it is just
// "copy".
std::unique_ptr<QMimeData> fileUrlsMimeData(const std::vector<std::filesystem::path>& paths) {
  QList<QUrl> urls;
  QByteArray copied("copy");
  for (const std::filesystem::path& path : paths) {
    const QUrl url = fileURL(path);
    urls.append(url);
    copied += '\n';
    copied += url.toEncoded(QUrl::FullyEncoded);
  }
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  data->setData("x-special/gnome-copied-files", copied);
  return data;
}

}  // namespace velquin
