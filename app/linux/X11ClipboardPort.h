// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's clipboard on X11.
//
// changeCount() rises by one on every QClipboard::dataChanged of the CLIPBOARD
// selection: another client's new content, and synchronously inside our own
// writes. formats() and data() read with X11SelectionReader, so an owner that
// never answers costs at most its time-out and never blocks Qt's GUI thread
// otherwise; while this program owns the clipboard, the GUI thread reads Qt's own
// copy instead (it could not answer itself). formats() leaves out the
// selection protocol's own targets (TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS,
// DELETE). write() goes through the ClipboardWriter: the files as
// fileUrlsMimeData, plus the image bytes under their type.
// formats() and data() may be called from any thread; the rest is GUI thread only.
#pragma once

#include <QObject>

#include <atomic>

#include "app/core/ClipboardPort.h"
#include "app/platform/ClipboardWriter.h"

namespace velquin {

class X11ClipboardPort final : public QObject, public ClipboardPort {
 public:
  explicit X11ClipboardPort(ClipboardWriter& writer, QObject* parent = nullptr);

  std::int64_t changeCount() const override { return changeCount_.load(); }
  QStringList formats() const override;
  QByteArray data(const QString& mimeType) const override;
  void write(const ClipboardContent& content) override;

 private:
  bool readsOwnCopy() const;

  ClipboardWriter& writer_;
  std::atomic<std::int64_t> changeCount_{0};
};

}  // namespace velquin
