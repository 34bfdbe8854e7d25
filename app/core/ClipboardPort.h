// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's way to the system clipboard.
//
// changeCount() goes up by at least one with every change of the clipboard's
// owner or content, ours included. formats() and data() read the current content
// and may be called from any thread. write() replaces the whole content: the image
// bytes under their type when there are any, and the files as file URLs in the
// forms file managers paste (text/uri-list and x-special/gnome-copied-files).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velquin {

struct ClipboardContent {
  QString imageType;  // a MIME type such as "image/png"; empty when there is no image
  QByteArray imageBytes;
  std::vector<std::filesystem::path> files;

  friend bool operator==(const ClipboardContent&, const ClipboardContent&) = default;
};

class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;

  virtual std::int64_t changeCount() const = 0;
  virtual QStringList formats() const = 0;
  // The bytes under `mimeType`; empty when there are none.
  virtual QByteArray data(const QString& mimeType) const = 0;
  virtual void write(const ClipboardContent& content) = 0;
};

}  // namespace velquin
