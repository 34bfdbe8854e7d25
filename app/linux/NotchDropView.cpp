// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotchDropView.h"

#include <QMimeData>

#include <algorithm>

namespace velquin::NotchDropView {

QList<QUrl> fileURLs(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  const bool allFiles = std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
  return allFiles ? urls : QList<QUrl>{};
}

bool accepts(bool ownDrag, const QList<QUrl>& files, const std::function<bool()>& shouldAccept) {
  return !ownDrag && !files.isEmpty() && (!shouldAccept || shouldAccept());
}

}  // namespace velquin::NotchDropView
