// SPDX-License-Identifier: GPL-3.0-or-later
// A clipboard held in memory, for tests and for running without a display.
//
// setContent() stands for another program copying: it replaces the formats and
// counts one change. write() stores the image under its type and the files under
// "text/uri-list" (one encoded file URL a line) and "x-special/gnome-copied-files"
// ("copy" then the URLs), counts one change and keeps the content it was given.
// Every member is safe to call from any thread.
#pragma once

#include <QMap>

#include <mutex>
#include <vector>

#include "app/core/ClipboardPort.h"

namespace velquin {

class MemoryClipboardPort : public ClipboardPort {
 public:
  explicit MemoryClipboardPort(std::int64_t firstChangeCount = 0)
      : changeCount_(firstChangeCount) {}

  void setContent(const QMap<QString, QByteArray>& formats);

  std::int64_t changeCount() const override;
  QStringList formats() const override;
  QByteArray data(const QString& mimeType) const override;
  void write(const ClipboardContent& content) override;

  // Every content given to write(), in order.
  std::vector<ClipboardContent> writes() const;

 private:
  mutable std::mutex mutex_;
  std::int64_t changeCount_;
  QMap<QString, QByteArray> formats_;
  std::vector<ClipboardContent> writes_;
};

}  // namespace velquin
