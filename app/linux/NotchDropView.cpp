// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotchDropView.h"

#include <QMimeData>

#include <algorithm>

#include "app/platform/FileUrls.h"

namespace velquin::NotchDropView {

QList<QUrl> fileURLs(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QString uriList = QStringLiteral("text/uri-list");
  // The uri-list bytes are parsed by uriListURLs when the drag has them; otherwise Qt's own URL
  // list is used.
  const QList<QUrl> urls = data->hasFormat(uriList) ? uriListURLs(data->data(uriList)) : data->urls();
  // An empty list is no file drag. One non-local URL empties the whole result.
  const bool allFiles = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
    return !localFilePath(url).empty();
  });
  return allFiles ? urls : QList<QUrl>{};
}

bool accepts(bool ownDrag, const QList<QUrl>& files, const std::function<bool()>& shouldAccept) {
  // shouldAccept is asked only after the cheaper checks have passed.
  return !ownDrag && !files.isEmpty() && (!shouldAccept || shouldAccept());
}

}  // namespace velquin::NotchDropView
