// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program writes the clipboard.
//
// write() replaces the CLIPBOARD selection (never PRIMARY) with `data`, which the
// clipboard then owns. SystemClipboardWriter hands it to QClipboard, whose owner is
// served by the GUI thread's event loop; RecordingClipboardWriter keeps each
// write's formats and bytes for tests.
//
// fileUrlsMimeData(paths) is the clipboard form of a list of files that file
// managers and chat programs paste: text/uri-list with the paths' file URLs in
// order, made from the paths' bytes (fileURL; Qt offers text/plain beside it), plus "x-special/gnome-copied-files",
// "copy" and the fully encoded URIs, one a line.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace velquin {

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  virtual void write(std::unique_ptr<QMimeData> data) = 0;
};

class SystemClipboardWriter final : public ClipboardWriter {
 public:
  void write(std::unique_ptr<QMimeData> data) override;
};

class RecordingClipboardWriter final : public ClipboardWriter {
 public:
  struct Write {
    QStringList formats;
    std::map<QString, QByteArray> bytes;  // by format
  };

  void write(std::unique_ptr<QMimeData> data) override;

  const std::vector<Write>& writes() const { return writes_; }

 private:
  std::vector<Write> writes_;
};

std::unique_ptr<QMimeData> fileUrlsMimeData(const std::vector<std::filesystem::path>& paths);

}  // namespace velquin
